#pragma once

#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <optional>

#include "support/window_input.h"

namespace tovaka::test {

// The centre of a slider's handle standing at `value` (where it stands now by default), in the slider's own
// coordinates: where a pointer takes hold of it, and where to move it for the slider to show `value`.
inline QPoint sliderHandleAt(const QSlider& slider, std::optional<int> value = std::nullopt) {
    // What the slider hands its style when it paints (its own option builder is not public).
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.tickPosition = slider.tickPosition();
    option.tickInterval = slider.tickInterval();
    option.upsideDown = slider.orientation() == Qt::Horizontal
                            ? slider.invertedAppearance() != (option.direction == Qt::RightToLeft)
                            : !slider.invertedAppearance();
    option.direction = Qt::LeftToRight;
    option.sliderPosition = value.value_or(slider.sliderPosition());
    option.sliderValue = slider.value();
    option.singleStep = slider.singleStep();
    option.pageStep = slider.pageStep();
    if (slider.orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider).center();
}

// A mouse pointer that takes a slider by its handle, through the slider's window, and moves it to values: the
// slider follows the pointer, so a move to the handle's place at a value shows that value (exactly where the
// track has a pixel for each value).
class SliderHand {
public:
    explicit SliderHand(QSlider& slider) : slider_(slider), finger_(*slider.window()) { (void)inputWindow(slider); }

    // Where the handle's centre stands at `value`, in the window.
    QPoint at(int value) const { return inWindowOf(slider_, sliderHandleAt(slider_, value)); }

    void take() {
        where_ = at(slider_.sliderPosition());
        finger_.press(where_);
    }
    // In one motion, as a quick hand does.
    void moveTo(int value) {
        where_ = at(value);
        finger_.move(where_);
    }
    // Through every value on the way.
    void glideTo(int value) {
        const QPoint to = at(value);
        finger_.glide(where_, to);
        where_ = to;
    }
    void letGo() { finger_.release(where_); }
    // Takes the handle, glides it to `value` and lets go there.
    void dragTo(int value) {
        take();
        glideTo(value);
        letGo();
    }

    Finger& finger() { return finger_; }

private:
    QSlider& slider_;
    Finger finger_;
    QPoint where_;
};

}  // namespace tovaka::test
