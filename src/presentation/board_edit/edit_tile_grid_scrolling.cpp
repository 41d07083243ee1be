// The edit grid's sideways scrolling, auto-scroll while dragging, and the fingers counted for two-finger gestures.

#include <QTouchEvent>
#include <QVariantAnimation>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/services/undo_redo_service.h"
#include "presentation/board_edit/edit_grid_widgets.h"
#include "presentation/board_edit/edit_tile_grid.h"

namespace tovaka {

void EditTileGrid::placeLayer() {
    // While a magnifier exists, this method leaves the layer where it is.
    if (magnifier_) return;
    // Offset 0 shows the start edge; larger offsets show columns further toward the end edge.
    const double x = isRtl() ? viewport_->width() - layer_->width() + scrollOffset_ : -scrollOffset_;
    layer_->move(int(std::round(x)), 0);
}

// ---- Scrolling ----

double EditTileGrid::maxScrollOffset() const {
    // This is zero when the grid is not scrollable. Content 1000 in a viewport of 400 allows at
    // most 600.
    if (!isScrollable()) return 0;
    return std::max(0.0, contentSize_.width() - viewport_->width());
}

void EditTileGrid::setScrollOffset(double offset) {
    // The offset is clamped to 0..max. An unchanged offset returns before the layer is moved. Any
    // real move drops the single selection, and so its overlay, through setSelectedTile.
    offset = std::clamp(offset, 0.0, maxScrollOffset());
    if (offset == scrollOffset_) return;
    scrollOffset_ = offset;
    placeLayer();
    if (selectedTileId_) setSelectedTile(std::nullopt);
    updateScrollControls();
}

void EditTileGrid::animateScrollTo(double target) {
    if (!animationsEnabled_) {
        setScrollOffset(target);
        return;
    }
    // Each frame passes through setScrollOffset, so clamping and the selection rule apply on the
    // way. The animation deletes itself when it stops.
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(scrollAnimationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(scrollOffset_);
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setScrollOffset(value.toDouble()); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool EditTileGrid::scrollByOneColumn(bool towardLeft) {
    if (!isScrollable()) return false;
    // One step is a cell plus its gap, for example 80 + 8 = 88.
    const double d = cellWidth_ + cellGap_;
    // Toward the left: further from the start in a right-to-left grid, back toward it in a left-to-right one.
    const double sign = (towardLeft != isRtl()) ? -1 : 1;
    const double target = std::clamp(scrollOffset_ + sign * d, 0.0, maxScrollOffset());
    // Less than a pixel of travel means the grid already sits at that edge. The method then
    // returns false, and nothing animates.
    if (std::abs(target - scrollOffset_) < 1) return false;
    animateScrollTo(target);
    return true;
}

void EditTileGrid::updateScrollControls() {
    const bool scrollable = isScrollable();
    const double max = maxScrollOffset();
    bool left = false;
    bool right = false;
    if (scrollable) {
        // Each arrow has a one-pixel tolerance at its edge. Right to left, the left arrow shows
        // while the grid can still go further from the start.
        left = isRtl() ? scrollOffset_ < max - 1 : scrollOffset_ > 1;
        right = isRtl() ? scrollOffset_ > 1 : scrollOffset_ < max - 1;
    }
    leftControl_->setVisible(scrollable);
    rightControl_->setVisible(scrollable);
    leftControl_->setShown(left);
    rightControl_->setShown(right);
    // The arrows are raised so they stay above the layer's tiles.
    if (scrollable) {
        leftControl_->raise();
        rightControl_->raise();
    }
}

EditGridScrollControl* EditTileGrid::scrollControl(bool left) const { return left ? leftControl_ : rightControl_; }

bool EditTileGrid::isAutoScrolling() const { return autoScroll_->isActive(); }

void EditTileGrid::handleAutoScroll(QPointF globalPos) {
    if (config_.magnifierActive || !isScrollable()) {
        stopAutoScroll();
        return;
    }
    // The zones are measured in the grid's own coordinates, autoScrollZone wide at each side. The
    // left zone gives −1 and the right zone gives +1, whatever the reading direction.
    const double x = mapFromGlobal(globalPos).x();
    const double w = width();
    double direction = 0;
    if (x < autoScrollZone)
        direction = -1;
    else if (x > w - autoScrollZone)
        direction = 1;
    if (direction == 0) {
        stopAutoScroll();
        return;
    }
    // While the timer runs, it keeps the direction it started with; only leaving both zones stops
    // it.
    if (autoScroll_->isActive()) return;
    autoScrollDirection_ = direction;
    autoScroll_->start();
}

void EditTileGrid::stopAutoScroll() { autoScroll_->stop(); }

// ---- Fingers ----

void EditTileGrid::watchWindowTouches() {
    // Fingers are counted from the top-level window's handle, through this grid's event filter.
    // The handle is checked again on each show, and the old filter is removed before a new one is
    // installed, so only one window is watched at a time.
    QWindow* handle = window() ? window()->windowHandle() : nullptr;
    if (handle == touchWindow_.data()) return;
    if (touchWindow_) touchWindow_->removeEventFilter(this);
    touchWindow_ = handle;
    if (handle) handle->installEventFilter(this);
}

void EditTileGrid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watchWindowTouches();
}

void EditTileGrid::handleTouch(QEvent* event) {
    auto* touch = static_cast<QTouchEvent*>(event);
    if (event->type() == QEvent::TouchCancel) {
        // A cancel lowers the count by one, kept within 0..10. Below two fingers it drops any
        // armed swipe or pan.
        activePointers_ = std::clamp(activePointers_ - 1, 0, 10);
        if (activePointers_ < 2) swipeStartX_.reset();
        if (multiTouchPanActive_ && activePointers_ < 2) multiTouchPanActive_ = false;
        return;
    }
    for (const QEventPoint& point : touch->points()) {
        const QPointF global = point.globalPosition();
        if (point.state() == QEventPoint::Pressed) {
            // Presses outside the grid's rectangle are not counted.
            if (!rect().contains(mapFromGlobal(global).toPoint())) continue;
            const int before = activePointers_;
            activePointers_ = std::min(activePointers_ + 1, 10);
            // Only the second finger arms the swipe (or, magnified, the pan).
            if (before != 1) continue;
            if (config_.magnifierActive) {
                multiTouchPanActive_ = true;
                // While magnified, the second finger starts the pan and stops any pending long
                // press.
                longPress_->stop();
            } else {
                swipeStartX_ = global.x();
            }
        } else if (point.state() == QEventPoint::Released) {
            if (activePointers_ == 0) continue;
            // A release with two or more fingers down and an armed swipe compares the sideways
            // travel with swipeDistance. For example, left to right, dx = −120 beyond that
            // distance counts as toward the start, so it undoes.
            if (activePointers_ > 1 && swipeStartX_) {
                const double dx = global.x() - *swipeStartX_;
                if (std::abs(dx) > swipeDistance) {
                    // Toward the start of the reading direction undoes.
                    const bool towardStart = isRtl() ? dx > 0 : dx < 0;
                    stepHistory(towardStart);
                    // This is reported for a redo as well as an undo.
                    if (services_.undoTriggered) services_.undoTriggered(config_.boardId);
                }
            }
            // The first release disarms the swipe, so lifting the second finger steps nothing
            // more.
            swipeStartX_.reset();
            activePointers_ = std::clamp(activePointers_ - 1, 0, 10);
            if (multiTouchPanActive_ && activePointers_ < 2) multiTouchPanActive_ = false;
        }
    }
}

QCoro::Task<void> EditTileGrid::stepHistory(bool undoing) {
    // Nothing waits for the step, but a failure must not pass unseen: the board stays as it was and the user is
    // told, as after any failed edit.
    QPointer<EditTileGrid> self(this);
    UndoRedoService* history = &services_.undo;
    const QString boardId = config_.boardId;
    QString failure;
    try {
        QCoro::Task<bool> step = undoing ? history->undo(boardId) : history->redo(boardId);
        co_await step;
        co_return;
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    qCWarning(lcBoard).noquote() << "[Edit] the swipe's undo or redo failed:" << failure;
    if (self) self->reportFailure(failure);
}

}  // namespace tovaka
