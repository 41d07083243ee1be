/*
 * Shows the account's template boards as clickable miniature cards in a grid that follows a live
 * template list. TemplateDetail listens for the list's changed signal and rebuilds each time. A
 * rebuild drops the old cards, adds or removes the spinner, sets the state name and message, and
 * makes one TemplatePreviewCard for each board that is neither a folder nor locked. arrange() then
 * places the cards in one or two columns by width, and resizes call it again. Each card keeps its
 * height at its width divided by 1.4 and places its preview and footer by hand. A left press and
 * release inside a card passes that card's board to onChosen_.
 */
#include "presentation/board_creation/template_detail.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "core/localization/app_localizations.h"
#include "core/theme/app_borders.h"
#include "core/theme/app_palette_context.h"
#include "data/providers/home_board_lists.h"
#include "presentation/board_creation/board_create_services.h"
#include "presentation/home/board_preview.h"
#include "presentation/home/home_section_widgets.h"

namespace tovaka {

namespace {

// Upper bound on the footer's height; a card shorter than this gives all its height to the footer.
constexpr int kFooterHeight = 36;
constexpr double kAspect = 1.4;  // cards are 1.4 times as wide as high
constexpr int kGridGap = 12;
// Strictly greater: a width of exactly 500 still gets one column.
constexpr int kTwoColumnsAbove = 500;
constexpr int kSpinner = 36;
constexpr qreal kSpinnerStroke = 4;
// Space above and below the spinner, inside its row, so the padding is hidden along with the row.
constexpr int kSpinnerPadding = 24;

}  // namespace

TemplatePreviewCard::TemplatePreviewCard(const BoardCreateServices& services, BoardPtr templateBoard,
                                         std::function<void()> action, QWidget* parent)
    : QWidget(parent),
      board_(std::move(templateBoard)),
      action_(std::move(action)),
      preview_(new BoardPreview(services.previews, this)) {
    // The name carries the board's id, so each card's object name differs from cards for other
    // ids.
    setObjectName(QStringLiteral("template-card-") + board_->id);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(board_->name);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Together with hasHeightForWidth, this lets a layout ask heightForWidth for the card's height
    // instead of using a fixed one.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The miniature lets mouse events through, so presses and releases reach the card's own
    // handlers and not the preview.
    preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
    preview_->setBoard(board_);
    // No layout on the card itself: a layout would answer for its height, and the card's height follows its width.
    footer_ = new QWidget(this);
    auto* row = new QHBoxLayout(footer_);
    row->setContentsMargins(12, 8, 12, 8);
    auto* name = new QLabel(footer_);
    name->setTextFormat(Qt::PlainText);
    // Elided to a fixed 220 pixels in the label's font, whatever the card's width; the full name
    // stays in the accessible name.
    name->setText(name->fontMetrics().elidedText(board_->name, Qt::ElideRight, 220));
    name->setObjectName(QStringLiteral("template-name"));
    // Columns first: a board 4 columns wide and 3 rows high shows "4×3".
    auto* size = new QLabel(QStringLiteral("%1×%2").arg(board_->gridColumns).arg(board_->gridRows), footer_);
    size->setObjectName(QStringLiteral("template-size"));
    QPalette secondary = size->palette();
    secondary.setColor(QPalette::WindowText, AppPaletteContext::colors(this).textSecondary);
    size->setPalette(secondary);
    // Stretch 1 gives the name all spare width, keeping the size label at its natural width at the
    // row's end.
    row->addWidget(name, 1);
    row->addWidget(size);
}

// Truncated toward zero: 280 gives 200, and 100 gives 71.
int TemplatePreviewCard::heightForWidth(int width) const { return int(width / kAspect); }

// 280 wide and, by the aspect ratio, 200 high.
QSize TemplatePreviewCard::sizeHint() const { return {280, heightForWidth(280)}; }

void TemplatePreviewCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Clamped so the preview never gets a negative height: a card 20 high gets a 20 high footer
    // and a preview of height 0.
    const int footerHeight = std::min(kFooterHeight, height());
    preview_->setGeometry(0, 0, width(), height() - footerHeight);
    footer_->setGeometry(0, height() - footerHeight, width(), footerHeight);
}

// Only a left press is accepted, which makes this card receive the matching release; other buttons
// stay unaccepted and go on to the parent.
void TemplatePreviewCard::mousePressEvent(QMouseEvent* event) { event->setAccepted(event->button() == Qt::LeftButton); }

void TemplatePreviewCard::mouseReleaseEvent(QMouseEvent* event) {
    // The action runs only if the release lands inside the card, so dragging off before letting go
    // cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) activate();
}

void TemplatePreviewCard::activate() {
    // A card built with an empty action does nothing when tapped.
    if (action_) action_();
}

void TemplatePreviewCard::paintEvent(QPaintEvent*) {
    const AppPalette& colors = AppPaletteContext::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel inset on each side, so the 1 pixel border is drawn on whole pixels inside the
    // widget rather than half clipped at its edges.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppBorders::borderRadiusMd,
                        AppBorders::borderRadiusMd);
    painter.fillPath(path, colors.card);
    painter.setPen(QPen(colors.border, 1));
    painter.drawPath(path);
}

TemplateDetail::TemplateDetail(const BoardCreateServices& services, std::function<void(BoardPtr)> onChosen,
                               QWidget* parent)
    : QWidget(parent), services_(services), onChosen_(std::move(onChosen)) {
    setObjectName(QStringLiteral("template-detail"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* intro = new QLabel(AppLocalizations::of(this).text(MessageId::bcTemplatePick), this);
    intro->setWordWrap(true);
    QPalette secondary = intro->palette();
    secondary.setColor(QPalette::WindowText, AppPaletteContext::colors(this).textSecondary);
    intro->setPalette(secondary);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("template-message"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    progressRow_ = new QWidget(this);
    progressRow_->setObjectName(QStringLiteral("template-progress-row"));
    auto* progressLayout = new QHBoxLayout(progressRow_);
    progressLayout->setContentsMargins(0, kSpinnerPadding, 0, kSpinnerPadding);
    grid_ = new QWidget(this);
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setSpacing(kGridGap);
    column->addWidget(intro);
    column->addWidget(message_);
    column->addWidget(progressRow_);
    column->addWidget(grid_);
    column->addStretch(1);
    // Any change to the template list, whether loading starts, boards arrive or loading fails,
    // rebuilds the whole view.
    connect(&services_.templates, &HomeBoardList::changed, this, &TemplateDetail::rebuild);
    // First build from whatever state the list is in now.
    rebuild();
}

void TemplateDetail::rebuild() {
    // Old cards go by deleteLater, so they are destroyed when control returns to the event loop
    // rather than inside this call.
    for (TemplatePreviewCard* card : cards_) card->deleteLater();
    cards_.clear();
    // Resetting to 0 makes the next arrange() lay the new cards out, because 0 never equals the 1
    // or 2 it computes.
    columns_ = 0;
    const auto& texts = AppLocalizations::of(this);
    const HomeBoardList& list = services_.templates;
    const bool loading = list.isLoading();
    // One spinner at most: another change while still loading keeps the existing ring.
    if (loading && !progress_) {
        progress_ = new ProgressRing(kSpinner, kSpinnerStroke, progressRow_);
        progress_->setObjectName(QStringLiteral("template-progress"));
        progressRow_->layout()->addWidget(progress_);
        progressRow_->layout()->setAlignment(progress_, Qt::AlignCenter);
    } else if (!loading && progress_) {
        // It turns on a timer of its own: gone once the list has come or failed.
        progress_->hide();
        progress_->deleteLater();
        progress_ = nullptr;
    }
    // The row and its padding take space only while loading.
    progressRow_->setVisible(loading);
    if (loading) {
        stateName_ = QStringLiteral("loading");
        message_->clear();
    } else if (list.hasFailed()) {
        stateName_ = QStringLiteral("error");
        message_->setText(texts.text(MessageId::bcTemplatesError));
    } else {
        for (const BoardPtr& board : list.boards()) {
            // Folders and locked boards get no card.
            if (board->isFolder || board->isLocked) continue;
            // A copy captured by value, so each card's callback passes its own board.
            BoardPtr chosen = board;
            cards_.append(new TemplatePreviewCard(
                services_, board, [this, chosen] { onChosen_(chosen); }, grid_));
        }
        // "empty" also covers a list whose boards were all folders or locked.
        stateName_ = cards_.isEmpty() ? QStringLiteral("empty") : QStringLiteral("cards");
        message_->setText(cards_.isEmpty() ? texts.text(MessageId::bcNoTemplates) : QString());
    }
    // The message shows only when it has text: in the error and empty states, never while loading
    // or with cards.
    message_->setVisible(!message_->text().isEmpty());
    arrange();
}

void TemplateDetail::arrange() {
    // A width of 600 gives two columns; 500 or less gives one.
    const int columns = width() > kTwoColumnsAbove ? 2 : 1;
    // Resizes that keep the same column count skip the re-layout.
    if (columns == columns_) return;
    columns_ = columns;
    for (TemplatePreviewCard* card : cards_) gridLayout_->removeWidget(card);
    // Row-major order: with 5 cards in 2 columns, card 4 goes to row 2, column 0.
    for (int i = 0; i < cards_.size(); ++i) gridLayout_->addWidget(cards_[i], i / columns, i % columns);
    gridLayout_->setColumnStretch(0, 1);
    // In one column, column 1 gets no stretch, so column 0 takes the full width.
    gridLayout_->setColumnStretch(1, columns == 2 ? 1 : 0);
}

void TemplateDetail::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize may cross the 500 threshold and change the column count.
    arrange();
}

}  // namespace tovaka
