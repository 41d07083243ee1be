/*
 * Two widgets for the admin board view. The placeholder fills its area with a translucent rounded
 * box and centres a progress ring; once setFailed is called it hides the ring and loads a mascot
 * image through the shared picture cache, then draws it faded in the middle. The grid adopts the
 * card widgets it is given and places them in equal cells, columns chosen by width, rows
 * following, mirrored in right-to-left layouts, with its height derived from its width.
 */
#include "presentation/manage_patients/admin_board_widgets.h"

#include <QPainter>
#include <QResizeEvent>
#include <cmath>

#include "core/theme/app_palette_context.h"
#include "presentation/home/home_section_widgets.h"
#include "presentation/widgets/tile_picture_cache.h"

namespace tovaka {

namespace {

constexpr qreal kBoxRadius = 12;
constexpr int kBoxAlpha = 80;
constexpr qreal kSpinnerStroke = 2;

}  // namespace

const QString AdminPreviewPlaceholder::mascotAsset = QStringLiteral("assets/images/mascout.png");

AdminPreviewPlaceholder::AdminPreviewPlaceholder(TilePictureCache& pictures, QWidget* parent)
    : QWidget(parent), pictures_(pictures), spinner_(new ProgressRing(spinnerSide, kSpinnerStroke, this)) {
    setObjectName(QStringLiteral("adminPreviewPlaceholder"));
    spinner_->setObjectName(QStringLiteral("adminPreviewSpinner"));
}

void AdminPreviewPlaceholder::setFailed() {
    // Repeated failures do nothing, so the mascot is requested only once.
    if (failed_) return;
    failed_ = true;
    spinner_->hide();
    update();
    loadMascot(QPointer<AdminPreviewPlaceholder>(this));
}

// The widget may be destroyed while the image loads, so it is reached through a guarded pointer
// that is checked after the await.
QCoro::Task<void> AdminPreviewPlaceholder::loadMascot(QPointer<AdminPreviewPlaceholder> self) {
    const PictureRequest request{
        .origin = PictureOrigin::asset,
        .path = mascotAsset,
        .box = (QSizeF(mascotSide, mascotSide) * self->devicePixelRatioF()).toSize(),
    };
    auto loading = self->pictures_.load(request);
    const QImage mascot = co_await loading;
    if (!self) co_return;
    self->mascot_ = mascot;
    self->update();
}

void AdminPreviewPlaceholder::resizeEvent(QResizeEvent*) {
    spinner_->move((width() - spinnerSide) / 2, (height() - spinnerSide) / 2);
}

void AdminPreviewPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = AppPaletteContext::colors(this).border;
    fill.setAlpha(kBoxAlpha);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), kBoxRadius, kBoxRadius);
    // Until a failure has been reported and the mascot has arrived, only the box is drawn.
    if (!failed_ || mascot_.isNull()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(mascotOpacity);
    // The image is fitted inside a mascotSide square, keeping its aspect ratio, and centred in the
    // widget.
    const QSize fitted = mascot_.size().scaled(QSize(mascotSide, mascotSide), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawImage(target, mascot_);
}

AdminBoardGrid::AdminBoardGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("adminBoardGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AdminBoardGrid::setCards(const QList<QWidget*>& cards) {
    cards_ = cards;
    for (QWidget* card : cards_) {
        // A card already here stays as it is: taking it out and in again would hide it, and with it a press held
        // on it.
        if (card->parentWidget() != this) card->setParent(this);
        if (card->isHidden()) card->show();
    }
    place();
    updateGeometry();
}

QSize AdminBoardGrid::cellFor(int width) const {
    const int columns = columnsFor(width);
    // Gaps come out of the width before it is split, e.g. width 320, 2 columns, gap 10 gives (320
    // - 10) / 2 = 155; the floor of 1 keeps a narrow grid from making empty cells.
    const int cellWidth = std::max(1, (width - gap * (columns - 1)) / columns);
    return {cellWidth, int(std::lround(cellWidth / widthToHeight))};
}

int AdminBoardGrid::heightForWidth(int width) const {
    // Rounds up, so 5 cards in 2 columns need 3 rows.
    const int rows = (int(cards_.size()) + columnsFor(width) - 1) / columnsFor(width);
    // No cards means no rows and no gaps, so height 0.
    return rows == 0 ? 0 : rows * cellFor(width).height() + (rows - 1) * gap;
}

QSize AdminBoardGrid::sizeHint() const { return {width(), heightForWidth(width())}; }

void AdminBoardGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void AdminBoardGrid::place() {
    const int columns = columnsFor(width());
    const QSize cell = cellFor(width());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < cards_.size(); ++i) {
        const int x = (i % columns) * (cell.width() + gap);
        // In right-to-left layouts the offset is measured from the right edge, so the first card
        // sits at the right.
        const int left = rtl ? width() - x - cell.width() : x;
        cards_[i]->setGeometry(QRect(QPoint(left, (i / columns) * (cell.height() + gap)), cell));
    }
}

}  // namespace tovaka
