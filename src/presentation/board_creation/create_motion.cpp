#include "presentation/board_creation/create_motion.h"

#include <QPainter>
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
    const qreal distance = std::abs(target - value_);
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
    if (progress_ >= 1) {
        drawSource(painter);
        return;
    }
    if (progress_ <= 0) return;
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (picture.isNull()) return;
    const QRectF bounds(offset, picture.deviceIndependentSize());
    const qreal scale = smallest + (1 - smallest) * progress_;
    painter->save();
    painter->setOpacity(painter->opacity() * progress_);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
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
    place();
    settle();
}

void SlideStack::showBoth() {
    if (first_) first_->show();
    if (second_) second_->show();
}

void SlideStack::settle() {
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
    const int shift = int(std::lround(progress_ * width));
    if (first_) first_->setGeometry(shift, 0, width, height());
    if (second_) second_->setGeometry(shift - width, 0, width, height());
}

}  // namespace tovaka
