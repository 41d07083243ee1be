/*
 * Four animation helpers built on one moving number. MotionValue eases a real value towards a
 * target over a time that scales with the distance, and reports each frame through `changed` and
 * the end through `arrive`. ScaleFadeEffect draws its widget shrunk and faded by a progress value.
 * SlideStack lays two pages side by side and shifts them sideways by its progress. RevealBox wraps
 * a child and gives its layout the child's height times the share of a MotionValue, fading the
 * child too when asked, so the child grows in and out.
 */
#include "presentation/board_creation/create_motion.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tovaka {

// ---------------------------------------------------------------------------------------------------------------
// MotionValue

MotionValue::MotionValue(qreal initial, int fullDurationMs, QEasingCurve easing, QObject* parent)
    : QObject(parent), animation_(new QVariantAnimation(this)), value_(initial), fullDurationMs_(fullDurationMs) {
    animation_->setEasingCurve(easing);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Values reported while the animation is not running are ignored; the final value always
        // comes through arrive.
        if (animation_->state() != QAbstractAnimation::Running) return;
        value_ = value.toReal();
        emit changed(value_);
    });
    connect(animation_, &QVariantAnimation::finished, this, &MotionValue::arrive);
}

bool MotionValue::isMoving() const { return animation_->state() == QAbstractAnimation::Running; }

void MotionValue::moveTo(qreal target, bool animate, std::function<void()> done) {
    {
        // A stop at the end would report an arrival that belongs to the replaced run.
        const QSignalBlocker quiet(animation_);
        animation_->stop();
    }
    done_ = std::move(done);
    // The duration scales with the distance: with fullDurationMs 300, going from 0.25 to 1 takes
    // 225 ms, and never less than 1 ms.
    const qreal distance = std::abs(target - value_);
    // With no animation, or when already at the target, the value jumps and `done` runs before
    // moveTo returns.
    if (!animate || distance == 0) {
        animation_->setEndValue(target);
        arrive();
        return;
    }
    animation_->setStartValue(value_);
    animation_->setEndValue(target);
    animation_->setDuration(std::max(1, int(std::lround(fullDurationMs_ * distance))));
    animation_->start();
}

void MotionValue::arrive() {
    // The value is taken from the end value, so an arrival lands exactly on the target rather than
    // on the last eased frame.
    value_ = animation_->endValue().toReal();
    emit changed(value_);
    // The completion may start another run, which sets its own.
    std::function<void()> done = std::exchange(done_, {});
    if (done) done();
}

// ---------------------------------------------------------------------------------------------------------------
// ScaleFadeEffect

void ScaleFadeEffect::setProgress(qreal progress) {
    progress_ = std::clamp(progress, 0.0, 1.0);
    update();
}

void ScaleFadeEffect::draw(QPainter* painter) {
    // At full progress the widget draws unchanged; at zero or below nothing is drawn.
    if (progress_ >= 1) {
        drawSource(painter);
        return;
    }
    if (progress_ <= 0) return;
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (picture.isNull()) return;
    const QRectF bounds(offset, picture.deviceIndependentSize());
    // The scale runs from `smallest` at progress 0 to 1 at progress 1: with smallest 0.9, progress
    // 0.5 gives 0.95, and the opacity is halved too.
    const qreal scale = smallest + (1 - smallest) * progress_;
    painter->save();
    painter->setOpacity(painter->opacity() * progress_);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The scaling is about the centre, so the picture shrinks towards its middle.
    painter->translate(bounds.center());
    painter->scale(scale, scale);
    painter->translate(-bounds.center());
    painter->drawPixmap(offset, picture);
    painter->restore();
}

// ---------------------------------------------------------------------------------------------------------------
// SlideStack

SlideStack::SlideStack(QWidget* parent) : QWidget(parent) {}

void SlideStack::setPages(QWidget* first, QWidget* second) {
    first_ = first;
    second_ = second;
    first->setParent(this);
    second->setParent(this);
    // The pages are placed before settle decides which of them stay visible.
    place();
    settle();
}

void SlideStack::showBoth() {
    if (first_) first_->show();
    if (second_) second_->show();
}

void SlideStack::settle() {
    // Only pages that are on screen stay visible: the first while progress is below 1, the second
    // while it is above 0. showBoth shows both before a slide begins.
    if (first_) first_->setVisible(progress_ < 1);
    if (second_) second_->setVisible(progress_ > 0);
}

void SlideStack::setProgress(qreal progress) {
    progress_ = std::clamp(progress, 0.0, 1.0);
    place();
}

void SlideStack::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void SlideStack::place() {
    const int width = this->width();
    // With progress 0.5 and width 400, the shift is 200: the first page sits at x=200 and the
    // second at x=-200. At progress 1 the second page fills the box.
    const int shift = int(std::lround(progress_ * width));
    if (first_) first_->setGeometry(shift, 0, width, height());
    if (second_) second_->setGeometry(shift - width, 0, width, height());
}

// ---------------------------------------------------------------------------------------------------------------
// RevealBox

RevealBox::RevealBox(QWidget* child, int durationMs, QEasingCurve easing, bool fade, QWidget* parent)
    : QWidget(parent), child_(child), motion_(new MotionValue(1, durationMs, std::move(easing), this)) {
    child_->setParent(this);
    // The filter hears the child's layout requests, so the box can resize the child.
    child_->installEventFilter(this);
    // Not fixed: a fixed height would hold it to its height at the width it had when last asked.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (fade) {
        // The effect stays off until follow needs a partial opacity.
        fade_ = new QGraphicsOpacityEffect(this);
        fade_->setEnabled(false);
        setGraphicsEffect(fade_);
    }
    connect(motion_, &MotionValue::changed, this, &RevealBox::follow);
}

qreal RevealBox::share() const { return motion_->value(); }

bool RevealBox::isMoving() const { return motion_->isMoving(); }

void RevealBox::setOpen(bool open, bool animate) {
    const qreal target = open ? 1 : 0;
    // An open or close already in place does nothing, and neither does an animated repeat of a run
    // already under way. A request without animation still jumps to the target.
    const bool there = !motion_->isMoving() && motion_->value() == target;
    if (open == open_ && (there || (animate && motion_->isMoving()))) return;
    open_ = open;
    if (open) {
        // Shown from the first frame of the way in, at nothing yet.
        child_->show();
        show();
    }
    motion_->moveTo(target, animate);
}

void RevealBox::follow(qreal share) {
    if (fade_) {
        fade_->setOpacity(share);
        fade_->setEnabled(share < 1);
    }
    // On the way in it is there from nothing; closed, it goes.
    setVisible(share > 0 || open_);
    // The layout is asked to query heightForWidth again with the new share.
    updateGeometry();
}

int RevealBox::childHeight(int width) const {
    const int forWidth = child_->hasHeightForWidth() ? child_->heightForWidth(width) : -1;
    // The child's preferred height is used when it has no height for width or gives a negative
    // one.
    return forWidth >= 0 ? forWidth : child_->sizeHint().height();
}

// A child 120 high at share 0.25 asks for 30.
int RevealBox::heightForWidth(int width) const { return int(std::lround(childHeight(width) * share())); }

QSize RevealBox::sizeHint() const {
    const QSize natural = child_->sizeHint();
    // Before the first layout the width is 0, so the child's natural width is used instead.
    return {natural.width(), heightForWidth(width() > 0 ? width() : natural.width())};
}

// The box can shrink to no height at all.
QSize RevealBox::minimumSizeHint() const { return {child_->minimumSizeHint().width(), 0}; }

void RevealBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The child keeps its whole height; the box shows its top part.
    child_->setGeometry(0, 0, width(), childHeight(width()));
    // A new width can change the child's height for width, so the layout must ask again.
    if (event->oldSize().width() != width()) updateGeometry();
}

bool RevealBox::eventFilter(QObject* watched, QEvent* event) {
    // A layout change in the child alters its height, so the child is resized and the parent
    // layout is told.
    if (watched == child_ && event->type() == QEvent::LayoutRequest) {
        child_->setGeometry(0, 0, width(), childHeight(width()));
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tovaka
