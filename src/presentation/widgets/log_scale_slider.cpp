#include "presentation/widgets/log_scale_slider.h"

#include <QHBoxLayout>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "presentation/widgets/wheel_scrolls_page.h"

namespace tovaka {

LogScaleSlider::LogScaleSlider(double value, double min, double max, Callback onChanged, Callback onChangeEnd,
                               QWidget* parent)
    : QWidget(parent),
      min_(min),
      max_(max),
      value_(value),
      onChanged_(std::move(onChanged)),
      onChangeEnd_(std::move(onChangeEnd)),
      slider_(new QSlider(Qt::Horizontal, this)) {
    setObjectName(QStringLiteral("logScaleSlider"));
    slider_->setObjectName(QStringLiteral("logScaleSliderTrack"));
    slider_->setRange(0, kSteps);
    slider_->setSingleStep(kSteps / 100);
    slider_->setPageStep(kSteps / 10);
    scrollPageOnWheel(slider_);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slider_);
    setValue(value);

    connect(slider_, &QSlider::valueChanged, this, &LogScaleSlider::onSliderMoved);
    connect(slider_, &QSlider::sliderReleased, this, [this] {
        if (onChangeEnd_) onChangeEnd_(value_);
    });
}

double LogScaleSlider::positionOf(double value, double min, double max) {
    const double v = std::clamp(value, min, max);
    return (std::log(v) - std::log(min)) / (std::log(max) - std::log(min));
}

double LogScaleSlider::valueAt(double position, double min, double max) {
    const double p = std::clamp(position, 0.0, 1.0);
    return roundToTenth(std::exp(std::log(min) + p * (std::log(max) - std::log(min))));
}

double LogScaleSlider::roundToTenth(double value) { return std::round(value * 10.0) / 10.0; }

void LogScaleSlider::setValue(double value) {
    value_ = value;
    updating_ = true;
    slider_->setValue(int(std::lround(positionOf(value, min_, max_) * kSteps)));
    updating_ = false;
}

double LogScaleSlider::position() const { return double(slider_->value()) / kSteps; }

void LogScaleSlider::onSliderMoved(int step) {
    if (updating_) return;
    double next = valueAt(double(step) / kSteps, min_, max_);
    const int at = int(std::lround(positionOf(value_, min_, max_) * kSteps));
    if (!slider_->isSliderDown() && next == value_ && step != at) {
        // A key or a wheel notch moves the thumb a fixed distance, which on a wide range can be less than one
        // step of 0.1: the thumb would fall back where it was. Such a move goes on to the next value instead.
        next = std::clamp(roundToTenth(value_ + (step > at ? 0.1 : -0.1)), min_, max_);
        updating_ = true;
        slider_->setValue(int(std::lround(positionOf(next, min_, max_) * kSteps)));
        updating_ = false;
    }
    value_ = next;
    if (onChanged_) onChanged_(value_);
    // A click on the track or a key moves the thumb without a drag: that move is also its end.
    if (!slider_->isSliderDown() && onChangeEnd_) onChangeEnd_(value_);
}

}  // namespace tovaka
