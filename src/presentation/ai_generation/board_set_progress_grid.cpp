/*
 * Shows the progress of a run that makes several boards, as a grid of cards, one card per board.
 * The grid creates and deletes cards so that their count matches the boards, hands card i board i,
 * and lays them out in centred rows, mirrored for right-to-left layouts. Each card draws a title
 * row with a status symbol, then the board's words as chips flowing in rows. A 16 ms frame timer
 * pops in new chips and pulses the generating dot, and it stops once no chip is still popping and
 * the board is no longer generating.
 */
#include "presentation/ai_generation/board_set_progress_grid.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/ai_generation_colors.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/category_colors.h"
#include "core/utils/text_script.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

constexpr int kCardSpacing = 12;
constexpr qreal kPadding = 10;
constexpr qreal kChipGap = 4;
constexpr qreal kChipPadX = 7;
constexpr qreal kChipPadY = 2;
// How long a chip takes to pop in, and half the period of the generating dot's pulse.
constexpr qint64 kPopInMs = 250;
constexpr qint64 kPulseMs = 900;

QColor fadedInk(qreal opacity) {
    QColor color = QColor::fromRgba(ai_generation_colors::ink);
    color.setAlphaF(float(opacity));
    return color;
}

QColor withAlpha(QColor color, qreal opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

QFont sizedFont(const QFont& base, int pixelSize, QFont::Weight weight) {
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

}  // namespace

// The frame timer is not started here; setBoard starts it when animations are on.
MiniBoardCard::MiniBoardCard(const NeutralTextLanguage& neutral, const AppIcons* icons, QWidget* parent)
    : QWidget(parent), neutral_(neutral), icons_(icons) {
    setObjectName(QStringLiteral("aiMiniBoardCard"));
    setAttribute(Qt::WA_TranslucentBackground);
    clock_.start();
    frames_.setInterval(16);
    connect(&frames_, &QTimer::timeout, this, &MiniBoardCard::tick);
}

void MiniBoardCard::setBoard(const BoardProgress& board) {
    board_ = board;
    while (chipShownAt_.size() < board_.words.size()) chipShownAt_.push_back(clock_.elapsed());
    chipShownAt_.resize(board_.words.size());
    setAccessibleName(board_.title);
    setAccessibleDescription(statusLabel());
    if (animated_ && !frames_.isActive()) frames_.start();
    update();
}

void MiniBoardCard::setAnimationsEnabled(bool enabled) {
    animated_ = enabled;
    if (!enabled) frames_.stop();
    update();
}

// Elapsed time since the chip was stamped, over 250 ms: 125 ms gives 0.5. An index with no stamp
// gives 0, and animations off give 1.
qreal MiniBoardCard::chipProgress(std::size_t index) const {
    if (index >= chipShownAt_.size()) return 0;
    if (!animated_) return 1;
    return std::clamp(qreal(clock_.elapsed() - chipShownAt_[index]) / kPopInMs, 0.0, 1.0);
}

// Failed and any status not listed in the switch fall through to the failed text.
QString MiniBoardCard::statusLabel() const {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    switch (board_.status) {
        case BoardGenStatus::waiting:
            return l10n.text(MessageId::aiGenStatusWaiting);
        case BoardGenStatus::generating:
            return l10n.text(MessageId::aiGenStatusGenerating);
        case BoardGenStatus::done:
            return l10n.text(MessageId::aiGenStatusReady);
        case BoardGenStatus::failed:
            break;
    }
    return l10n.text(MessageId::aiGenStatusFailed);
}

void MiniBoardCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) setAccessibleDescription(statusLabel());
}

// Keeps redrawing while any chip is younger than 250 ms or while the board is generating, which
// the pulse needs.
void MiniBoardCard::tick() {
    const qint64 now = clock_.elapsed();
    const bool popping =
        std::any_of(chipShownAt_.begin(), chipShownAt_.end(), [now](qint64 at) { return now - at < kPopInMs; });
    if (!popping && board_.status != BoardGenStatus::generating) frames_.stop();
    update();
}

// Flows chips left to right below the title row: 10 padding + 20 title + 6 gap = 36. The layout is
// always computed left to right, and paintEvent mirrors it. A chip is capped to the row width, so
// a long word still gets its own row.
std::vector<MiniBoardCard::ChipPlace> MiniBoardCard::chipPlaces() const {
    const QFontMetricsF metrics(sizedFont(font(), 12, QFont::Medium));
    const qreal top = kPadding + 20 + 6;
    const qreal left = kPadding;
    const qreal right = width() - kPadding;
    const qreal bottom = height() - kPadding;
    const qreal chipHeight = metrics.height() + 2 * kChipPadY;
    std::vector<ChipPlace> places;
    qreal x = left;
    qreal y = top;
    bool full = false;
    for (const GeneratedWord& word : board_.words) {
        const qreal chipWidth = std::min(right - left, metrics.horizontalAdvance(word.wordHebrew) + 2 * kChipPadX);
        // Wraps only when the chip is not first in its row, so a capped chip never leaves an empty
        // row above it.
        if (x > left && x + chipWidth > right) {
            x = left;
            y += chipHeight + kChipGap;
        }
        // Once one chip passes the bottom, every later chip is marked as not fitting too.
        if (y + chipHeight > bottom) full = true;
        places.push_back({QRectF(x, y, chipWidth, chipHeight), !full});
        x += chipWidth + kChipGap;
    }
    return places;
}

int MiniBoardCard::visibleChipCount() const {
    const auto places = chipPlaces();
    return int(std::count_if(places.begin(), places.end(), [](const ChipPlace& p) { return p.fits; }));
}

void MiniBoardCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor error = AppPaletteContext::colors(this).error;
    const bool failed = board_.status == BoardGenStatus::failed;
    // Inset by a quarter pixel so that the 0.5 px pen stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(QPen(failed ? withAlpha(error, 0.6) : fadedInk(0.25), 0.5));
    painter.setBrush(failed ? withAlpha(error, 0.15) : fadedInk(0.12));
    painter.drawRoundedRect(box, 16, 16);
    painter.setClipRect(rect());

    // Title row: the title in the direction of its script, the status symbol at the row's end.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal symbolSize = 16;
    // In right-to-left layouts the symbol sits at the left and the title starts after it;
    // otherwise the symbol sits at the right.
    const QRectF symbol(rtl ? kPadding : width() - kPadding - symbolSize, kPadding + 2, symbolSize, symbolSize);
    const QRectF titleRect(rtl ? kPadding + symbolSize + 6 : kPadding, kPadding,
                           width() - 2 * kPadding - symbolSize - 6, 20);
    const QFont titleFont = sizedFont(font(), 14, QFont::DemiBold);
    painter.setFont(titleFont);
    painter.setPen(fadedInk(1));
    // Alignment follows the title's own script, not the widget's layout direction.
    const Qt::LayoutDirection titleDirection = scriptDirectionOf(board_.title, neutral_);
    const QString title = QFontMetricsF(titleFont).elidedText(board_.title, Qt::ElideRight, titleRect.width());
    QTextOption titleOption(Qt::AlignVCenter | (titleDirection == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    titleOption.setTextDirection(titleDirection);
    titleOption.setWrapMode(QTextOption::NoWrap);
    painter.drawText(titleRect, title, titleOption);

    const QPointF centre = symbol.center();
    switch (board_.status) {
        case BoardGenStatus::waiting:
            painter.setPen(Qt::NoPen);
            painter.setBrush(fadedInk(0.3));
            painter.drawEllipse(centre, 4, 4);
            break;
        case BoardGenStatus::generating: {
            // The phase runs 0 to 2 over 1800 ms and is folded into a triangle 0→1→0. For example,
            // 1350 ms gives phase 1.5, so t is 0.5. The eased value sets the opacity from 0.35 to
            // 1, and with animations off the dot stays fully opaque.
            const qreal phase = qreal(clock_.elapsed() % (2 * kPulseMs)) / kPulseMs;
            const qreal t = phase <= 1 ? phase : 2 - phase;
            const qreal eased = animated_ ? QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(t) : 1.0;
            painter.setPen(Qt::NoPen);
            painter.setBrush(fadedInk(0.35 + 0.65 * eased));
            painter.drawEllipse(centre, 4, 4);
            break;
        }
        case BoardGenStatus::done:
        case BoardGenStatus::failed: {
            // A done board is drawn in full ink once saved and at 0.6 until then.
            const QColor color = failed ? error : fadedInk(board_.saved ? 1.0 : 0.6);
            const QString name = failed ? QStringLiteral("error") : QStringLiteral("check_circle");
            const QPixmap pixmap =
                icons_ ? icons_->pixmap(name, color, int(symbolSize), devicePixelRatioF()) : QPixmap();
            if (!pixmap.isNull()) {
                painter.drawPixmap(symbol.topLeft(), pixmap);
            } else {
                painter.setPen(QPen(color, 1.5));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(symbol.adjusted(1, 1, -1, -1));
            }
            break;
        }
    }

    // Word chips, each popping in once: scale 0.85 to 1 with a little overshoot, fading in.
    const QFont chipFont = sizedFont(font(), 12, QFont::Medium);
    painter.setFont(chipFont);
    const auto places = chipPlaces();
    const QEasingCurve pop(QEasingCurve::OutBack);
    for (std::size_t i = 0; i < places.size(); ++i) {
        // Stopping at the first chip that does not fit is enough, because the flag latches for all
        // later chips.
        if (!places[i].fits) break;
        QRectF chip = places[i].rect;
        // Mirrors the left-to-right place across the card's width.
        if (rtl) chip.moveLeft(width() - chip.right());
        const qreal progress = chipProgress(i);
        // OutBack overshoots past 1, so the opacity is clamped while the scale may briefly exceed
        // 1.
        const qreal curve = pop.valueForProgress(progress);
        painter.save();
        painter.setOpacity(std::clamp(curve, 0.0, 1.0));
        painter.translate(chip.center());
        painter.scale(0.85 + 0.15 * curve, 0.85 + 0.15 * curve);
        painter.translate(-chip.center());
        const QColor category = CategoryColors::defaultForCategory(board_.words[i].category).background;
        painter.setPen(QPen(withAlpha(category, 0.5), 0.5));
        painter.setBrush(withAlpha(category, 0.25));
        painter.drawRoundedRect(chip, 10, 10);
        const Qt::LayoutDirection direction = scriptDirectionOf(board_.words[i].wordHebrew, neutral_);
        QTextOption option(Qt::AlignCenter);
        option.setTextDirection(direction);
        option.setWrapMode(QTextOption::NoWrap);
        painter.setPen(fadedInk(1));
        const QString text = QFontMetricsF(chipFont).elidedText(board_.words[i].wordHebrew, Qt::ElideRight,
                                                                chip.width() - 2 * kChipPadX + 1);
        painter.drawText(chip, text, option);
        painter.restore();
    }
}

BoardSetProgressGrid::BoardSetProgressGrid(const NeutralTextLanguage& neutral, const AppIcons* icons, QWidget* parent)
    : QWidget(parent), neutral_(neutral), icons_(icons) {
    setObjectName(QStringLiteral("aiBoardSetProgressGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize BoardSetProgressGrid::cardSize() const {
    return ResponsiveContext(window()).isPhone() ? QSize(150, 110) : QSize(220, 150);
}

// Surplus cards are deleted from the end and new ones take the grid's current animation setting.
// Boards are then assigned by index, so card i always shows board i.
void BoardSetProgressGrid::setProgress(const BoardSetProgress& progress) {
    while (cards_.size() > progress.boards.size()) {
        delete cards_.back();
        cards_.pop_back();
    }
    while (cards_.size() < progress.boards.size()) {
        auto* card = new MiniBoardCard(neutral_, icons_, this);
        card->setAnimationsEnabled(animated_);
        card->show();
        cards_.push_back(card);
    }
    for (std::size_t i = 0; i < cards_.size(); ++i) cards_[i]->setBoard(progress.boards[i]);
    placeCards();
    // The height for a given width depends on the card count, so layouts must ask again.
    updateGeometry();
}

void BoardSetProgressGrid::setAnimationsEnabled(bool enabled) {
    animated_ = enabled;
    for (MiniBoardCard* card : cards_) card->setAnimationsEnabled(enabled);
}

// Cards per row fit the width with 12 px gaps, and there is at least one. For example, width 700
// with 220 px cards gives 712/232 = 3 per row; 5 cards then make 2 rows, 2*150 + 12 = 312.
int BoardSetProgressGrid::heightForWidth(int width) const {
    if (cards_.empty()) return 0;
    const QSize card = cardSize();
    const int perRow = std::max(1, (width + kCardSpacing) / (card.width() + kCardSpacing));
    const int rows = (int(cards_.size()) + perRow - 1) / perRow;
    return rows * card.height() + (rows - 1) * kCardSpacing;
}

// Asks for one row of up to four cards: four desktop cards give 4*220 + 3*12 = 916 wide.
QSize BoardSetProgressGrid::sizeHint() const {
    const QSize card = cardSize();
    const int perRow = std::min<int>(int(std::max<std::size_t>(cards_.size(), 1)), 4);
    const int width = perRow * card.width() + (perRow - 1) * kCardSpacing;
    return {width, heightForWidth(width)};
}

void BoardSetProgressGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCards();
}

// Each row is centred on its own, so a short last row is centred too. For example, width 700, 5
// cards: the second row holds 2 cards, 452 wide, starting at 124. Right-to-left layouts mirror x
// so the first card stands at the right.
void BoardSetProgressGrid::placeCards() {
    const QSize card = cardSize();
    const int perRow = std::max(1, (width() + kCardSpacing) / (card.width() + kCardSpacing));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        const int row = int(i) / perRow;
        const int inRow = int(i) % perRow;
        const int countInRow = std::min(perRow, int(cards_.size()) - row * perRow);
        const int rowWidth = countInRow * card.width() + (countInRow - 1) * kCardSpacing;
        const int start = (width() - rowWidth) / 2;
        int x = start + inRow * (card.width() + kCardSpacing);
        if (rtl) x = width() - x - card.width();
        cards_[i]->setGeometry(x, row * (card.height() + kCardSpacing), card.width(), card.height());
    }
}

}  // namespace tovaka
