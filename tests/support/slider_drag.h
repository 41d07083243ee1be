#pragma once

#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

#include "support/window_input.h"

namespace tovaka::test {

// Takes a horizontal slider's handle through the window and slides it a few pixels at a time until the slider
// shows `value` (held to its range) or no room is left, then lifts: the slider is dragged as a user drags it.
inline void dragSlider(QSlider& slider, int value) {
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.singleStep = slider.singleStep();
    option.pageStep = slider.pageStep();
    option.tickPosition = slider.tickPosition();
    option.tickInterval = slider.tickInterval();
    option.upsideDown = slider.invertedAppearance() != (slider.layoutDirection() == Qt::RightToLeft);
    option.subControls = QStyle::SC_All;
    const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);

    const int target = std::clamp(value, slider.minimum(), slider.maximum());
    Finger finger(*slider.window());
    QPoint at = inWindowOf(slider, QRectF(handle).center());
    finger.press(at);
    for (int room = slider.width(); slider.value() != target && room > 0; room -= 2) {
        const bool up = target > slider.value();
        at += QPoint(up != option.upsideDown ? 2 : -2, 0);
        finger.move(at);
    }
    finger.release(at);
}

}  // namespace tovaka::test
