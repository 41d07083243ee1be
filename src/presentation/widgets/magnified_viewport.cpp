/*
 * Moves a child widget larger than the viewport by placing it at negative coordinates. Every
 * position change goes through applyOffset, which clamps to maximumOffset, moves the child,
 * updates the four edge fades and emits scrollOffsetChanged when the offset differs. layoutContent
 * runs on resize, on first show, and on child and size changes; it keeps taking the start position
 * until it has run while visible. Panning comes from an event filter on the child and each
 * descendant widget, plus the viewport's own mouse handlers. Both feed pointerPressed,
 * pointerMoved and pointerReleased, which share the press state.
 */
#include "presentation/widgets/magnified_viewport.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace tovaka {

namespace {

// fades_ is indexed by the enum's underlying value, and the constructor fills all four slots.
constexpr int index(EdgeFadeDirection direction) { return int(direction); }

// Where the pressed widget is told the press ended, so it never takes the drag for a tap.
const QPointF kFarOutside(-1.0e6, -1.0e6);

}  // namespace

MagnifiedViewport::MagnifiedViewport(QWidget* child, QColor fadeColor, QSize contentSize, QWidget* parent)
    : QWidget(parent), fadeColor_(fadeColor), contentSize_(contentSize) {
    setObjectName(QStringLiteral("magnifiedViewport"));
    for (const EdgeFadeDirection direction :
         {EdgeFadeDirection::left, EdgeFadeDirection::right, EdgeFadeDirection::up, EdgeFadeDirection::down})
        fades_[index(direction)] = new EdgeFade(direction, fadeColor_, this);
    setChild(child);
}

void MagnifiedViewport::setChild(QWidget* child) {
    if (child == child_) return;
    // The old content is deleted and any press in progress is dropped, since the press may belong
    // to that content.
    if (child_) delete child_.data();
    child_ = child;
    pressed_ = panning_ = false;
    pressedWidget_.clear();
    if (child_) {
        child_->setParent(this);
        watch(child_);
        child_->show();
    }
    // Raised after the new child is shown so the fades stay drawn over it.
    for (EdgeFade* fade : fades_) fade->raise();
    layoutContent();
}

void MagnifiedViewport::setFadeColor(const QColor& color) {
    fadeColor_ = color;
    for (EdgeFade* fade : fades_) fade->setColor(color);
}

void MagnifiedViewport::setContentSize(QSize size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    // Cleared so the next layout takes the start position again.
    initialized_ = false;
    layoutContent();
}

QPoint MagnifiedViewport::maximumOffset() const {
    // Example: 1200x800 content in a 400x500 viewport gives (800, 300). Content smaller than the
    // viewport gives 0 on that axis.
    return QPoint(qMax(0, contentSize_.width() - width()), qMax(0, contentSize_.height() - height()));
}

void MagnifiedViewport::setScrollOffset(QPoint offset) { applyOffset(offset); }

// Subtracting makes the content follow the finger: a move of 30 to the right lowers the x offset
// by 30.
void MagnifiedViewport::panBy(QPoint delta) { applyOffset(offset_ - delta); }

EdgeFade* MagnifiedViewport::fade(EdgeFadeDirection direction) const { return fades_[index(direction)]; }

void MagnifiedViewport::layoutContent() {
    if (child_) child_->resize(contentSize_);
    if (!initialized_) {
        // In right-to-left layouts the start is the far right, at the largest x offset.
        const int startX = layoutDirection() == Qt::RightToLeft ? maximumOffset().x() : 0;
        applyOffset(QPoint(startX, 0));
        // Sizes before the first show are provisional, so the start is taken again until then.
        if (isVisible()) initialized_ = true;
        updateFades(false);
        return;
    }
    // A new viewport size or text direction keeps the position, within the new limits.
    applyOffset(offset_);
}

void MagnifiedViewport::applyOffset(QPoint offset) {
    const QPoint limit = maximumOffset();
    const QPoint clamped(qBound(0, offset.x(), limit.x()), qBound(0, offset.y(), limit.y()));
    if (child_) child_->move(-clamped.x(), -clamped.y());
    const bool changed = clamped != offset_;
    offset_ = clamped;
    // Fades animate only after initialization, so the first placement shows them at once.
    updateFades(initialized_);
    if (changed) emit scrollOffsetChanged(offset_);
}

void MagnifiedViewport::updateFades(bool animated) {
    const int sx = offset_.x();
    const int sy = offset_.y();
    const int cw = contentSize_.width();
    const int ch = contentSize_.height();
    // One pixel of slack: a fade shows only when more than one pixel of content is hidden on that
    // side.
    fades_[index(EdgeFadeDirection::left)]->setFadeVisible(sx > 1, animated);
    fades_[index(EdgeFadeDirection::right)]->setFadeVisible(sx + width() < cw - 1, animated);
    fades_[index(EdgeFadeDirection::up)]->setFadeVisible(sy > 1, animated);
    fades_[index(EdgeFadeDirection::down)]->setFadeVisible(sy + height() < ch - 1, animated);
}

void MagnifiedViewport::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

void MagnifiedViewport::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!initialized_) layoutContent();
}

void MagnifiedViewport::watch(QObject* object) {
    // Only widgets get the filter. The recursion covers descendants that exist now, and ChildAdded
    // covers later ones.
    if (!object->isWidgetType()) return;
    object->installEventFilter(this);
    for (QObject* child : object->children()) watch(child);
}

bool MagnifiedViewport::eventFilter(QObject* watched, QEvent* event) {
    // While the synthetic release is being sent, every filter passes events through untouched, so
    // the release cannot reset the press state.
    if (endingPress_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::ChildAdded:
            // Widgets the content builds later take part in the pan as well.
            if (QObject* added = static_cast<QChildEvent*>(event)->child()) watch(added);
            break;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && watched->isWidgetType())
                return pointerPressed(static_cast<QWidget*>(watched), mouse->globalPosition());
            break;
        }
        case QEvent::MouseMove:
            // A move is taken by the pan only after a recorded press that has passed the drag
            // distance; otherwise pointerMoved returns false and the move reaches the widget.
            return pointerMoved(static_cast<QMouseEvent*>(event)->globalPosition());
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) return pointerReleased();
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

bool MagnifiedViewport::pointerPressed(QWidget* target, QPointF globalPos) {
    pressed_ = true;
    panning_ = false;
    pressedWidget_ = target;
    pressGlobal_ = globalPos;
    lastGlobal_ = globalPos;
    pressOffset_ = offset_;
    // The press goes on to the widget under the pointer: it may still be a tap.
    return false;
}

bool MagnifiedViewport::pointerMoved(QPointF globalPos) {
    if (!pressed_) return false;
    lastGlobal_ = globalPos;
    const QPointF moved = globalPos - pressGlobal_;
    if (!panning_) {
        // Below the drag distance the press may still be a tap with a little jitter, so the widget
        // keeps the move.
        if (moved.manhattanLength() < QApplication::startDragDistance()) return false;
        panning_ = true;
        // A press on the viewport itself needs no synthetic release.
        if (pressedWidget_ && pressedWidget_ != this) {
            QMouseEvent release(QEvent::MouseButtonRelease, kFarOutside, kFarOutside, globalPos, Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            // Seen by no pan logic, also where it propagates to the parents.
            endingPress_ = true;
            QCoreApplication::sendEvent(pressedWidget_, &release);
            endingPress_ = false;
        }
    }
    // Measured from the press, not from the last move. Dragging 50 to the left from offset (100,
    // 0) gives (150, 0) before clamping.
    applyOffset(pressOffset_ - moved.toPoint());
    return true;
}

bool MagnifiedViewport::pointerReleased() {
    // The release is swallowed only when it ended a pan; a tap's release goes on to its widget.
    const bool wasPanning = panning_;
    pressed_ = false;
    panning_ = false;
    pressedWidget_.clear();
    return wasPanning;
}

void MagnifiedViewport::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pointerPressed(this, event->globalPosition());
    event->accept();
}

void MagnifiedViewport::mouseMoveEvent(QMouseEvent* event) {
    pointerMoved(event->globalPosition());
    event->accept();
}

void MagnifiedViewport::mouseReleaseEvent(QMouseEvent* event) {
    // The release that ends a pressed widget's press reaches here when that widget ignores it.
    if (event->button() == Qt::LeftButton && !endingPress_) pointerReleased();
    event->accept();
}

void MagnifiedViewport::wheelEvent(QWheelEvent* event) {
    // Desktop wheels and touchpads pan too; there is no zoom.
    QPoint step = event->pixelDelta();
    // Without pixel deltas the angle delta is halved: one 120-unit notch pans 60 pixels.
    if (step.isNull()) step = event->angleDelta() / 2;
    // Shift swaps the axes, so a vertical wheel pans sideways.
    if (event->modifiers() & Qt::ShiftModifier) step = QPoint(step.y(), step.x());
    applyOffset(offset_ - step);
    event->accept();
}

}  // namespace tovaka
