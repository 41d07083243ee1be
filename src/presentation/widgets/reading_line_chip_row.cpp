/*
 * Lays out the reading line's chips in one strip in the sentence's direction, followed by an
 * optional space indicator, and scrolls the strip by an offset counted from the line's start.
 * setItems reuses chips first by tile pointer, then takes left-over chips, then the held-ready
 * chip, then new ones. layoutChips positions everything from offset_ through xFor, and applyOffset
 * clamps the offset and lays out again. The chips ignore the mouse, so the row tells drags from
 * taps and finds the tapped chip by its geometry. Each time a word is added, the row queues
 * holdChipReady to prepare a chip for the next word.
 */
#include "presentation/widgets/reading_line_chip_row.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/theme/motion_curves.h"
#include "core/utils/text_script.h"
#include "presentation/widgets/reading_line_chip.h"
#include "presentation/widgets/reading_line_space_indicator.h"
#include "presentation/widgets/reading_line_style.h"
#include "presentation/widgets/tile_play_trigger.h"

namespace tovaka {

using reading_line_style::spaceBarHeight;

namespace {

// Added after every chip, including the last, before the space indicator.
constexpr double chipGap = 4;

}  // namespace

ReadingLineChipRow::ReadingLineChipRow(const NeutralTextLanguage& neutral, ReadingLine::PictureFactory pictures,
                                       QWidget* parent)
    : QWidget(parent), neutral_(neutral), pictures_(std::move(pictures)), space_(new ReadingLineSpaceIndicator(this)) {
    setObjectName(QStringLiteral("readingLineChips"));
    space_->hide();
    scroll_.setDuration(ReadingLine::scrollToEndMs);
    // An ease-out curve. Each animated value goes through applyOffset, so the clamping and
    // relayout apply to every frame.
    scroll_.setEasingCurve(cubicBezier(0, 0, 0.58, 1));
    connect(&scroll_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyOffset(value.toReal()); });
}

void ReadingLineChipRow::setScaleToFit(bool on) {
    if (on == scaleToFit_) return;
    scaleToFit_ = on;
    layoutChips();
}

void ReadingLineChipRow::setAnimationsEnabled(bool enabled) {
    animationsEnabled_ = enabled;
    space_->setAnimationsEnabled(enabled);
}

// The tallest unscaled chip, at least the space bar's height while that shows. It is 0 with no
// chips and no space indicator.
double ReadingLineChipRow::naturalHeight() const {
    double h = showSpace_ ? spaceBarHeight : 0;
    for (const ReadingLineChip* chip : chips_) h = std::max(h, chip->naturalSize().height());
    return h;
}

void ReadingLineChipRow::setItems(const TileList& tiles, std::optional<int> selected, const ChipOptions& options,
                                  bool showSpace) {
    // First pass: a chip whose tile is the same pointer keeps it. Matched slots are nulled so each
    // old chip is used only once.
    std::vector<ReadingLineChip*> old = std::move(chips_);
    chips_.assign(tiles.size(), nullptr);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        for (ReadingLineChip*& candidate : old) {
            if (candidate && candidate->tile() == tiles[i]) {
                chips_[i] = candidate;
                candidate = nullptr;
                break;
            }
        }
    }
    // Items that changed in place (a typed letter, an edited tile) take over a left-over chip.
    auto spare = old.begin();
    // Second pass, for positions still empty: the next unused old chip, else the held-ready chip,
    // else a new one.
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (chips_[i]) continue;
        while (spare != old.end() && !*spare) ++spare;
        if (spare != old.end()) {
            chips_[i] = *spare;
            *spare = nullptr;
        } else if (ready_) {
            chips_[i] = std::exchange(ready_, nullptr);
            chips_[i]->setObjectName(QStringLiteral("readingLineChip"));
        } else {
            chips_[i] = makeChip();
        }
    }
    // Later: the chip may be the one whose tap led here.
    for (ReadingLineChip* unused : old) {
        if (!unused) continue;
        unused->setObjectName(QString());
        // Index −1 makes a late onActivate from this chip fail the range check in tap.
        unused->setIndex(-1);
        unused->hide();
        unused->deleteLater();
    }

    QStringList words;
    words.reserve(static_cast<qsizetype>(tiles.size()));
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        ReadingLineChip* chip = chips_[i];
        const int index = static_cast<int>(i);
        chip->setIndex(index);
        // setContent's result is not needed, because layoutChips below measures every chip again.
        chip->setContent(tiles[i], options);
        chip->setSelected(selected && *selected == index);
        chip->show();
        words << tiles[i]->wordHebrew;
    }
    direction_ = sentenceDirectionOf(words, neutral_);
    // The space indicator shows only after at least one word.
    showSpace_ = showSpace && !tiles.empty();
    space_->setVisible(showSpace_);

    layoutChips();
    const int count = static_cast<int>(tiles.size());
    // Only a longer line scrolls to its end. Deletions and edits keep the offset, which
    // layoutChips has already clamped.
    if (count > previousCount_) scrollToEnd();
    // A word came: another may follow. Made once the event loop is back, after this word's frame is asked for.
    if (count > previousCount_ && !ready_ && !readyQueued_ && isVisible()) {
        readyQueued_ = true;
        QTimer::singleShot(0, this, &ReadingLineChipRow::holdChipReady);
    }
    previousCount_ = count;
    options_ = options;
}

ReadingLineChip* ReadingLineChipRow::makeChip() {
    auto* chip = new ReadingLineChip(neutral_, pictures_, this);
    // The index is read at tap time, so a chip that moves to another position still reports the
    // right one.
    chip->onActivate = [this, chip] { tap(chip->index()); };
    return chip;
}

void ReadingLineChipRow::holdChipReady() {
    // The flag is cleared first so a later word can queue again. Nothing is made if a chip is
    // already held or the row was hidden meanwhile.
    readyQueued_ = false;
    if (ready_ || !isVisible()) return;
    ready_ = makeChip();
    ready_->holdReady(chips_.empty() ? nullptr : chips_.back()->tile(), options_);
}

void ReadingLineChipRow::tap(int index) {
    // An out-of-range index is ignored. Otherwise the chip's picture replays before onTap is told.
    if (index < 0 || index >= static_cast<int>(chips_.size())) return;
    chips_[static_cast<std::size_t>(index)]->replay().fire();
    if (onTap) onTap(index);
}

void ReadingLineChipRow::setOffset(double offset) {
    // An explicit offset stops any running scroll, so the animation cannot overwrite it.
    scroll_.stop();
    applyOffset(offset);
}

void ReadingLineChipRow::scrollToEnd() {
    const double target = maxOffset();
    scroll_.stop();
    // Jumps instead of animating when animations are off, when the row is hidden, or when the
    // target is under half a pixel away.
    if (!animationsEnabled_ || !isVisible() || std::abs(target - offset_) < 0.5) {
        applyOffset(target);
        return;
    }
    scroll_.setStartValue(offset_);
    scroll_.setEndValue(target);
    scroll_.start();
}

// Two passes: the first sums each chip's start from the line's start at its scale, and the second
// places them. With scaleToFit and a 60 px row, a chip 120×90 gets scale 2/3, becomes 80×60, and
// the next one starts 84 further on. Shorter chips keep scale 1 and are centred vertically.
void ReadingLineChipRow::layoutChips() {
    const double rowHeight = height();
    double start = 0;
    std::vector<std::pair<double, double>> spans;
    spans.reserve(chips_.size());
    for (ReadingLineChip* chip : chips_) {
        const QSizeF natural = chip->naturalSize();
        const double scale =
            scaleToFit_ && natural.height() > rowHeight && natural.height() > 0 ? rowHeight / natural.height() : 1.0;
        spans.emplace_back(start, scale);
        start += natural.width() * scale + chipGap;
    }
    const double spaceStart = start;
    if (showSpace_) start += space_->width();
    contentWidth_ = start;
    // Keeps offset_ within 0…maxOffset() after the chips changed.
    offset_ = std::clamp(offset_, 0.0, maxOffset());

    for (std::size_t i = 0; i < chips_.size(); ++i) {
        ReadingLineChip* chip = chips_[i];
        const double scale = spans[i].second;
        const QSizeF size = chip->naturalSize() * scale;
        chip->place(QPointF(xFor(spans[i].first, size.width()), (rowHeight - size.height()) / 2), scale);
    }
    if (showSpace_)
        space_->move(static_cast<int>(std::lround(xFor(spaceStart, space_->width()))),
                     static_cast<int>(std::lround((rowHeight - space_->height()) / 2)));
}

void ReadingLineChipRow::resizeEvent(QResizeEvent*) { layoutChips(); }

void ReadingLineChipRow::mousePressEvent(QMouseEvent* event) {
    // A left press stops any scroll and records where the press began and the offset at that
    // moment. Other buttons go to QWidget.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    scroll_.stop();
    pressed_ = true;
    dragging_ = false;
    pressPos_ = event->position();
    pressOffset_ = offset_;
}

void ReadingLineChipRow::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    const double dx = event->position().x() - pressPos_.x();
    // A press becomes a drag only after moving the platform's start-drag distance, so a small
    // wobble still counts as a tap.
    if (!dragging_ && std::abs(dx) >= QApplication::startDragDistance()) dragging_ = true;
    // The offset grows towards the line's end: leftwards on a left-to-right line.
    if (dragging_) applyOffset(pressOffset_ + (direction_ == Qt::RightToLeft ? dx : -dx));
}

void ReadingLineChipRow::mouseReleaseEvent(QMouseEvent* event) {
    // A release without a recorded press is passed on.
    if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    // A drag never ends in a tap.
    if (dragging_) return;
    const QPoint at = event->position().toPoint();
    for (ReadingLineChip* chip : chips_) {
        if (chip->geometry().contains(at)) {
            tap(chip->index());
            return;
        }
    }
}

void ReadingLineChipRow::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // Uses the larger axis of the wheel. A 120-unit notch moves the offset by 60 px, and a
    // positive delta moves it towards the line's start.
    const int steps = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    // With nothing to scroll, the event goes to QWidget.
    if (steps == 0 || maxOffset() <= 0) return QWidget::wheelEvent(event);
    scroll_.stop();
    applyOffset(offset_ - steps / 2.0);
    event->accept();
}

double ReadingLineChipRow::xFor(double start, double itemWidth) const {
    // Right-to-left mirrors the position from the right edge. In a 300 px row, an 80 px chip at
    // start 0 sits at x 220 with offset 0 and at x 270 with offset 50, so the line's end moves
    // into view from the left.
    return direction_ == Qt::RightToLeft ? width() - start - itemWidth + offset_ : start - offset_;
}

void ReadingLineChipRow::applyOffset(double offset) {
    const double clamped = std::clamp(offset, 0.0, maxOffset());
    // An unchanged offset skips the relayout, for example when the animation goes past the clamped
    // range.
    if (clamped == offset_) return;
    offset_ = clamped;
    layoutChips();
}

}  // namespace tovaka
