#pragma once

#include <QWidget>
#include <functional>

class QSlider;

namespace tovaka {

// A slider on a logarithmic scale for size factors: the middle of the track is the geometric mean of min and
// max, and values move in steps of 0.1. Requires 0 < min < max. A wheel over it scrolls the page around it unless
// it has keyboard focus.
class LogScaleSlider : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(double)>;
    static constexpr int kSteps = 10000;  // track resolution

    LogScaleSlider(double value, double min, double max, Callback onChanged, Callback onChangeEnd = {},
                   QWidget* parent = nullptr);

    // Position 0..1 of a value, the value first limited to min..max.
    static double positionOf(double value, double min, double max);
    // The value at a position, rounded to 0.1 (halves away from zero).
    static double valueAt(double position, double min, double max);
    // Steps of 0.1, halves away from zero.
    static double roundToTenth(double value);

    double value() const { return value_; }
    // Moves the thumb without calling back.
    void setValue(double value);
    double position() const;
    QSlider* slider() const { return slider_; }

private:
    void onSliderMoved(int step);

    double min_;
    double max_;
    double value_;
    Callback onChanged_;
    Callback onChangeEnd_;
    QSlider* slider_;
    bool updating_ = false;
};

}  // namespace tovaka
