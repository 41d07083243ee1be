/*
 * Builds the pieces the multi-add steps draw picks with: a still thumbnail, a scrolling grid that
 * fills in lazily, and a round corner badge. A thumbnail holds either a still TileImage fed a
 * throwaway tile, or, when there is no image path, a label whose outline icon is redrawn at each
 * resize. The grid keeps one slot per cell. relayout works out cell and content size from the
 * viewport. buildVisible asks the builder only for null slots whose rectangle meets the visible
 * area, on a new cell list, a resize or a scroll. A badge follows its parent's size and layout
 * direction through an event filter it installs on that parent.
 */
#include "presentation/board_edit/multi_add/multi_add_widgets.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/theme/app_palette_context.h"
#include "core/util/timestamp.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/tile_image.h"

namespace tovaka {

namespace {

constexpr int kBadgeSize = 24;

// The stand-in tile a thumbnail draws: only the picture fields are its own.
TileEntity previewTile(const ThumbnailPicture& picture) {
    // Made once on the first call and reused for both stamps of every preview tile.
    static const Timestamp epoch;
    return TileEntity{.id = QStringLiteral("multi-add-preview"),
                      .boardId = QString(),
                      .wordHebrew = QString(),
                      .wordCategory = WordCategory::noun,
                      .imageSource = picture.imageSource,
                      .imagePath = picture.imagePath,
                      .tovakaId = picture.tovakaId,
                      .imagePinned = false,
                      .arasaacId = picture.arasaacId,
                      .createdAt = epoch,
                      .updatedAt = epoch};
}

}  // namespace

MultiAddThumbnail::MultiAddThumbnail(TilePictureServices services, const ThumbnailPicture& picture, QWidget* parent)
    : QWidget(parent), icons_(services.icons) {
    // Presses and releases pass to the widget below, so the cell holding the thumbnail receives
    // them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Exactly one of image_ and missing_ is made here, which is why resizeEvent checks each for
    // null.
    if (!picture.imagePath.isEmpty()) {
        image_ = new TileImage(services, previewTile(picture), TileAnimationContext::still, nullptr, this);
    } else {
        missing_ = new QLabel(this);
        missing_->setObjectName(QStringLiteral("missingPicture"));
        missing_->setAlignment(Qt::AlignCenter);
    }
}

void MultiAddThumbnail::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (image_ != nullptr) image_->setGeometry(rect());
    if (missing_ != nullptr) {
        missing_->setGeometry(rect());
        // The icon side is half the shorter edge, never below 16: a 100x60 thumbnail gets a 30 px
        // icon, a 20x20 one gets 16.
        const int side = std::max(16, std::min(width(), height()) / 2);
        missing_->setPixmap(icons_.pixmap(QStringLiteral("image"), AppPaletteContext::colors(this).disabledText, side,
                                          devicePixelRatioF()));
    }
}

LazyCellGrid::LazyCellGrid(Flow flow, QWidget* parent) : QScrollArea(parent), flow_(flow) {
    setFrameShape(QFrame::NoFrame);
    // relayout sizes the content itself, so it can grow past the viewport and scroll.
    setWidgetResizable(false);
    content_ = new QWidget();
    content_->setObjectName(QStringLiteral("lazyGridContent"));
    setWidget(content_);
    // A strip scrolls only sideways and a grid only up and down.
    if (flow_ == Flow::strip) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

void LazyCellGrid::setCellGeometry(int maxCellWidth, double widthToHeight, int gap) {
    // These guards keep relayout's divisions sound: width at least 1, a non-positive ratio falls
    // back to square, a negative gap becomes 0.
    maxCellWidth_ = std::max(1, maxCellWidth);
    widthToHeight_ = widthToHeight > 0 ? widthToHeight : 1.0;
    gap_ = std::max(0, gap);
    relayout();
}

void LazyCellGrid::setColumnRule(std::function<int(int width)> columns, int cellHeight, int gap) {
    columnRule_ = std::move(columns);
    // A height of 0 or less leaves the cell height to be derived from widthToHeight_ in relayout.
    fixedHeight_ = cellHeight;
    gap_ = std::max(0, gap);
    relayout();
}

void LazyCellGrid::setCells(int count, CellBuilder builder) {
    // A cell may be the sender of the change that rebuilds the grid: let it return first.
    for (QWidget* cell : cells_) {
        if (cell == nullptr) continue;
        cell->hide();
        cell->deleteLater();
    }
    // A negative count is treated as empty; every slot starts null, so buildVisible makes the
    // visible cells afresh.
    count_ = std::max(0, count);
    builder_ = std::move(builder);
    cells_.assign(std::size_t(count_), nullptr);
    relayout();
}

QWidget* LazyCellGrid::cellAt(int index) const {
    // Out-of-range indexes and cells not yet made both give nullptr.
    return index >= 0 && index < count_ ? cells_[std::size_t(index)] : nullptr;
}

int LazyCellGrid::builtCount() const {
    return int(std::count_if(cells_.begin(), cells_.end(), [](QWidget* cell) { return cell != nullptr; }));
}

QRect LazyCellGrid::cellRect(int index) const {
    if (flow_ == Flow::strip) {
        // Cells sit side by side: with 50 px squares and an 8 px gap, index 2 starts at x 116.
        const int x = index * (cell_.width() + gap_);
        // Right-to-left strips start at the right edge of their content.
        const int left = layoutDirection() == Qt::RightToLeft ? content_->width() - x - cell_.width() : x;
        return QRect(QPoint(left, 0), cell_);
    }
    // Cells fill a row, then wrap: with 3 columns, index 7 lands in column 1 of row 2.
    const int column = index % columns_;
    const int row = index / columns_;
    const int x = column * (cell_.width() + gap_);
    // Mirrors the column: in 300 px of content with 90 px cells, column 0 starts at 210.
    const int left = layoutDirection() == Qt::RightToLeft ? content_->width() - x - cell_.width() : x;
    return QRect(QPoint(left, row * (cell_.height() + gap_)), cell_);
}

void LazyCellGrid::relayout() {
    const QSize room = viewport()->size();
    if (flow_ == Flow::strip) {
        // Strip cells are squares as tall as the viewport, with one column per cell.
        const int side = std::max(1, room.height());
        cell_ = QSize(side, side);
        columns_ = std::max(1, count_);
        // The content is at least as wide as the viewport: 3 cells of 50 with gap 8 need 166 px.
        content_->resize(std::max(room.width(), count_ * side + std::max(0, count_ - 1) * gap_), side);
    } else {
        const int width = std::max(1, room.width());
        // Without a rule, this is the fewest columns whose cells fit maxCellWidth_: width 500, gap
        // 8, max 180 gives ceil(508 / 188) = 3 columns of (500 - 16) / 3 = 161 px.
        columns_ = columnRule_ ? std::max(1, columnRule_(width))
                               : std::max(1, int(std::ceil(double(width + gap_) / double(maxCellWidth_ + gap_))));
        const int cellWidth = std::max(1, (width - gap_ * (columns_ - 1)) / columns_);
        cell_ = QSize(cellWidth, fixedHeight_ > 0 ? fixedHeight_ : int(std::round(cellWidth / widthToHeight_)));
        // Rows round up: 7 cells in 3 columns take 3 rows.
        const int rows = (count_ + columns_ - 1) / columns_;
        content_->resize(width, std::max(0, rows * cell_.height() + std::max(0, rows - 1) * gap_));
    }
    // Cells already made only move; they are not rebuilt.
    for (int i = 0; i < count_; ++i) {
        if (QWidget* cell = cells_[std::size_t(i)]) cell->setGeometry(cellRect(i));
    }
    buildVisible();
}

void LazyCellGrid::buildVisible() {
    if (!builder_) return;
    // Right to left, the bar's minimum shows the right end of the content: the visible part starts as far from
    // the content's left edge as the bar is from its maximum.
    const QScrollBar* across = horizontalScrollBar();
    const int left = isRightToLeft() ? across->maximum() - across->value() : across->value();
    const QRect visible(QPoint(left, verticalScrollBar()->value()), viewport()->size());
    for (int i = 0; i < count_; ++i) {
        if (cells_[std::size_t(i)] != nullptr) continue;
        const QRect rect = cellRect(i);
        // Cells outside the visible rectangle stay null until a scroll or resize brings them in.
        if (!rect.intersects(visible)) continue;
        // The builder must return a widget, which is placed and shown at once, parented to the
        // content.
        QWidget* cell = builder_(i, content_);
        cell->setGeometry(rect);
        cell->show();
        cells_[std::size_t(i)] = cell;
    }
}

void LazyCellGrid::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    relayout();
}

void LazyCellGrid::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    buildVisible();
}

CornerBadge::CornerBadge(const QIcon& icon, const QColor& fill, QWidget* parent)
    : QWidget(parent), icon_(icon), fill_(fill) {
    setFixedSize(kBadgeSize, kBadgeSize);
    setCursor(Qt::PointingHandCursor);
    // Without a parent the badge never moves itself; callers then place it.
    if (parent != nullptr) parent->installEventFilter(this);
}

bool CornerBadge::eventFilter(QObject* watched, QEvent* event) {
    // The event is passed on, so the parent still handles its own resize.
    if (watched == parentWidget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange)) {
        placeAtTopEnd();
    }
    return QWidget::eventFilter(watched, event);
}

void CornerBadge::placeAtTopEnd() {
    if (parentWidget() == nullptr) return;
    const int inset = 4;
    const bool rtl = parentWidget()->layoutDirection() == Qt::RightToLeft;
    // Four pixels in from the end corner: in a 120 px parent it sits at x 92, or at x 4 right to
    // left.
    move(rtl ? inset : parentWidget()->width() - width() - inset, inset);
    // Raised so cells added later in the parent do not cover it.
    raise();
}

void CornerBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    painter.drawEllipse(rect());
    // The icon fills the circle less a 4 px ring, 16 px in a 24 px badge.
    icon_.paint(&painter, rect().adjusted(4, 4, -4, -4));
}

void CornerBadge::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the badge, after dragging off it, emits nothing.
    if (rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace tovaka
