/*
 * Lays out item widgets in equal cells, columns_ wide, split into two grids with a band between
 * them that can hold an expanded child. Items come either from an ItemBuilder, in which case they
 * are owned and deleted on rebuild, or from setItems, which does not own them. Each setter that
 * moves the split or changes the band calls updateBand. updateBand animates bandHeight_ toward
 * bandTargetHeight, then relayout places the first grid, the band clip and the second grid. The
 * height follows the width through heightForWidth, so updateGeometry is called whenever the band
 * or the width changes.
 */
#include "presentation/widgets/board_grid_layout.h"

#include <QEvent>
#include <QResizeEvent>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace tovaka {

// The vertical policy is fixed with height-for-width, so the height is never stretched and is only
// computed from the width.
BoardGridLayout::BoardGridLayout(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("boardGridLayout"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // bandClip_ is the band's viewport, sized to the animated height, so the expanded child is
    // clipped while the band grows or shrinks. Its event filter catches LayoutRequest from the
    // content.
    bandClip_ = new QWidget(this);
    bandClip_->setObjectName(QStringLiteral("boardGridBand"));
    bandClip_->installEventFilter(this);

    bandAnimation_ = new QVariantAnimation(this);
    bandAnimation_->setDuration(bandAnimationMs);
    bandAnimation_->setEasingCurve(QEasingCurve::InOutCubic);
    // Each animation step changes the total height, so the parent layout is told through
    // updateGeometry.
    connect(bandAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        bandHeight_ = value.toInt();
        relayout();
        updateGeometry();
    });
}

// Setting a builder always rebuilds, even when the count stays the same.
void BoardGridLayout::setItemBuilder(ItemBuilder builder) {
    builder_ = std::move(builder);
    rebuild();
}

// A negative count becomes zero, and an unchanged count does nothing, so only setItemBuilder
// rebuilds with the same count.
void BoardGridLayout::setItemCount(int count) {
    count = std::max(0, count);
    if (count == itemCount_) return;
    itemCount_ = count;
    rebuild();
}

void BoardGridLayout::setColumns(int columns) {
    columns = std::max(1, columns);
    if (columns == columns_) return;
    columns_ = columns;
    updateBand();
}

// !(ratio > 0) rejects zero, negative values and NaN. The ratio is width over height: cellHeight =
// cellWidth / ratio.
void BoardGridLayout::setAspectRatio(qreal ratio) {
    if (!(ratio > 0) || ratio == aspectRatio_) return;
    aspectRatio_ = ratio;
    updateBand();
}

void BoardGridLayout::setExpandAfterIndex(std::optional<int> index) {
    if (index == expandAfterIndex_) return;
    expandAfterIndex_ = index;
    updateBand();
}

// The new child is moved into the band clip and so owned by this widget, and the child it replaces
// is deleted; passing null empties the band.
void BoardGridLayout::setExpandedChild(QWidget* child) {
    if (child == expandedChild_) return;
    if (expandedChild_) {
        // Later: the old band content may be the sender of the event that replaces it.
        expandedChild_->hide();
        expandedChild_->deleteLater();
    }
    expandedChild_ = child;
    if (child) {
        child->setParent(bandClip_);
        child->show();
    }
    updateBand();
}

// Turning animations off during a run makes the band jump straight to its target.
void BoardGridLayout::setAnimationsEnabled(bool enabled) {
    animationsEnabled_ = enabled;
    if (!enabled && bandAnimation_->state() == QAbstractAnimation::Running) {
        bandAnimation_->stop();
        bandHeight_ = bandTargetHeight();
        relayout();
        updateGeometry();
    }
}

// Only builder-made items are deleted; items passed to setItems belong to the caller. A builder
// may return null, leaving a null slot that relayout skips. The band clip is raised so it stays
// stacked above the newly created items.
void BoardGridLayout::rebuild() {
    if (ownsItems_)
        for (const QPointer<QWidget>& item : std::as_const(items_)) delete item.data();
    items_.clear();
    ownsItems_ = true;
    for (int i = 0; i < itemCount_; ++i) {
        QWidget* item = builder_ ? builder_(i) : nullptr;
        if (item) {
            item->setParent(this);
            item->show();
        }
        items_.append(item);
    }
    bandClip_->raise();
    updateBand();
}

// Switches out of builder mode: the items are reparented but not owned, so a later rebuild or
// setItems leaves them alive, and the builder is dropped.
void BoardGridLayout::setItems(QList<QWidget*> items) {
    if (ownsItems_)
        for (const QPointer<QWidget>& item : std::as_const(items_)) delete item.data();
    ownsItems_ = false;
    builder_ = nullptr;
    items_.clear();
    for (QWidget* item : items) {
        if (item && item->parentWidget() != this) {
            item->setParent(this);
            item->show();
        }
        items_.append(item);
    }
    itemCount_ = static_cast<int>(items_.size());
    bandClip_->raise();
    updateBand();
}

// The split falls at the end of the row holding expandAfterIndex: with 4 columns and index 5,
// split = 4*(5/4+1) = 8, so items 0 to 7 sit above the band. The result is clamped to
// 0..itemCount: index 10 with 6 items gives 6, and index -5 with 4 columns gives 4*(-1+1) = 0. The
// long long product guards against overflow.
int BoardGridLayout::splitIndex(int itemCount, int columns, std::optional<int> expandAfterIndex) {
    if (!expandAfterIndex) return itemCount;
    columns = std::max(1, columns);
    // Integer division rounds toward zero, also for a negative index.
    const long long split = static_cast<long long>(columns) * (*expandAfterIndex / columns + 1);
    return static_cast<int>(std::clamp<long long>(split, 0, itemCount));
}

QList<int> BoardGridLayout::firstGridIndices() const {
    QList<int> indices;
    for (int i = 0; i < splitIndex(itemCount_, columns_, expandAfterIndex_); ++i) indices.append(i);
    return indices;
}

QList<int> BoardGridLayout::secondGridIndices() const {
    QList<int> indices;
    for (int i = splitIndex(itemCount_, columns_, expandAfterIndex_); i < itemCount_; ++i) indices.append(i);
    return indices;
}

QWidget* BoardGridLayout::itemWidget(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

// The inner width minus the gaps between columns is shared equally among the columns, with
// negative space clamped to zero.
BoardGridLayout::Metrics BoardGridLayout::metricsFor(int width) const {
    const qreal inner = std::max(0, width - 2 * margin);
    const qreal cellWidth = std::max<qreal>(0, (inner - (columns_ - 1) * gap) / columns_);
    return {cellWidth, cellWidth / aspectRatio_};
}

// Rows round up, so 5 items in 4 columns make 2 rows. The height is the rows of cells plus the
// gaps between them, rounded up to whole pixels.
int BoardGridLayout::gridHeight(int count, const Metrics& m) const {
    if (count <= 0) return 0;
    const int rows = (count + columns_ - 1) / columns_;
    return static_cast<int>(std::ceil(rows * m.cellHeight + (rows - 1) * gap));
}

// Without an index there is no band. With a child, the band uses the child's height-for-width at
// the inner width, or else its size hint, clamped to its minimum and maximum. Without a child, an
// empty band of emptyBandHeight appears only when items remain below the split.
int BoardGridLayout::bandTargetHeightFor(int width) const {
    if (!expandAfterIndex_) return 0;
    if (expandedChild_) {
        const int inner = std::max(0, width - 2 * margin);
        const int hint = expandedChild_->hasHeightForWidth() ? expandedChild_->heightForWidth(inner)
                                                             : expandedChild_->sizeHint().height();
        return std::clamp(hint, expandedChild_->minimumHeight(), expandedChild_->maximumHeight());
    }
    return splitIndex(itemCount_, columns_, expandAfterIndex_) < itemCount_ ? emptyBandHeight : 0;
}

// Clamped to zero or more because a child's size hint may be invalid, which gives a height of -1.
int BoardGridLayout::bandTargetHeight() const { return std::max(0, bandTargetHeightFor(width())); }

int BoardGridLayout::heightForWidth(int width) const {
    const Metrics m = metricsFor(width);
    const int split = splitIndex(itemCount_, columns_, expandAfterIndex_);
    // The band's current (possibly animating) height at the current width; its target at any other width.
    const int band = width == this->width() ? bandHeight_ : std::max(0, bandTargetHeightFor(width));
    return 2 * margin + gridHeight(split, m) + band + gridHeight(itemCount_ - split, m);
}

QSize BoardGridLayout::sizeHint() const {
    // Until the widget has a width, the hint assumes 400.
    const int w = width() > 0 ? width() : 400;
    return {w, heightForWidth(w)};
}

QSize BoardGridLayout::minimumSizeHint() const { return {2 * margin, heightForWidth(width())}; }

// The band jumps when animations are off or the widget is hidden. While an animation runs, a new
// one starts only if the target changed, and it starts from the current height; when idle, an
// animation starts only if the height differs from the target.
void BoardGridLayout::updateBand() {
    const int target = bandTargetHeight();
    const bool running = bandAnimation_->state() == QAbstractAnimation::Running;
    if (!animationsEnabled_ || !isVisible()) {
        bandAnimation_->stop();
        bandHeight_ = target;
    } else if (running ? bandAnimation_->endValue().toInt() != target : target != bandHeight_) {
        bandAnimation_->stop();
        bandAnimation_->setStartValue(bandHeight_);
        bandAnimation_->setEndValue(target);
        bandAnimation_->start();
    }
    relayout();
    updateGeometry();
}

void BoardGridLayout::relayout() {
    const Metrics m = metricsFor(width());
    const int split = splitIndex(itemCount_, columns_, expandAfterIndex_);
    // In right-to-left layouts x is mirrored, so the first column sits at the right. Positions are
    // computed as qreal and rounded by toRect.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const auto place = [&](int first, int last, qreal top) {
        for (int i = first; i < last; ++i) {
            QWidget* item = items_.value(i);
            if (!item) continue;
            const int position = i - first;
            qreal x = margin + (position % columns_) * (m.cellWidth + gap);
            if (rtl) x = width() - x - m.cellWidth;
            const qreal y = top + (position / columns_) * (m.cellHeight + gap);
            item->setGeometry(QRectF(x, y, m.cellWidth, m.cellHeight).toRect());
        }
    };
    place(0, split, margin);
    const int bandTop = margin + gridHeight(split, m);
    const int inner = std::max(0, width() - 2 * margin);
    bandClip_->setGeometry(margin, bandTop, inner, bandHeight_);
    bandClip_->setVisible(bandHeight_ > 0);
    // The expanded child always gets its full target height inside the clip, so a growing band
    // uncovers it instead of squeezing it.
    if (expandedChild_) expandedChild_->setGeometry(0, 0, inner, std::max(0, bandTargetHeight()));
    place(split, itemCount_, bandTop + bandHeight_);
}

// A resize during an animation moves the animation's end value instead of jumping. Only a width
// change alters heightForWidth, so updateGeometry is called only then.
void BoardGridLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (bandAnimation_->state() == QAbstractAnimation::Running)
        bandAnimation_->setEndValue(bandTargetHeight());
    else
        bandHeight_ = bandTargetHeight();
    relayout();
    if (event->oldSize().width() != event->size().width()) updateGeometry();
}

void BoardGridLayout::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) relayout();
}

// A LayoutRequest on the clip arrives when the content's size hint changes, so the band moves to
// its new target.
bool BoardGridLayout::eventFilter(QObject* watched, QEvent* event) {
    // The band's content changed its size.
    if (watched == bandClip_ && event->type() == QEvent::LayoutRequest) updateBand();
    return QWidget::eventFilter(watched, event);
}

}  // namespace tovaka
