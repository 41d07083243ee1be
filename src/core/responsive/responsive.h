#pragma once

#include <QSize>
#include <QSizeF>

#include "core/responsive/screen_class.h"

class QWidget;

namespace tovaka {

// The size class of a window, evaluated on every layout (no state): resizing across 600 logical pixels switches
// phone and tablet layouts at once.
class ResponsiveContext {
public:
    static constexpr int phoneBreakpoint = 600;
    static constexpr double phoneDensity = 0.6;

    // The window's size in logical pixels.
    explicit ResponsiveContext(QSizeF windowSize);
    explicit ResponsiveContext(QSize windowSize) : ResponsiveContext(QSizeF(windowSize)) {}
    // The size of the widget's top-level window.
    explicit ResponsiveContext(const QWidget* widget);

    QSizeF windowSize() const { return size_; }
    ScreenClass screenClass() const;
    bool isPhone() const { return screenClass() == ScreenClass::phone; }
    // Portrait when the window is at least as high as wide; never true on a tablet.
    bool isPhonePortrait() const;
    bool isPhoneLandscape() const;
    // Multiplies tile, gap and padding sizes of board views: 0.6 on a phone, 1.0 on a tablet.
    double densityScale() const { return isPhone() ? phoneDensity : 1.0; }

private:
    QSizeF size_;
};

class ScreenInfo {
public:
    // The primary screen's shortest side, physical pixels over device pixel ratio, is at least 600.
    static bool isTabletDevice();
    static bool isTabletSize(QSize physicalPixels, qreal devicePixelRatio);
};

}  // namespace tovaka
