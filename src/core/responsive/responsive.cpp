/*
 * Classifies window and screen sizes against the 600-pixel breakpoint. ResponsiveContext stores
 * only a size, so each query recomputes its answer from that size.
 */
#include "core/responsive/responsive.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace tovaka {

ResponsiveContext::ResponsiveContext(QSizeF windowSize) : size_(windowSize) {}

// With no widget the size is an invalid QSizeF, whose negative sides classify as phone.
ResponsiveContext::ResponsiveContext(const QWidget* widget)
    : size_(widget ? QSizeF(widget->window()->size()) : QSizeF()) {}

ScreenClass ResponsiveContext::screenClass() const {
    // Example: 800×500 has a shortest side of 500, which is below 600, so it is a phone in
    // landscape.
    return std::min(size_.width(), size_.height()) < phoneBreakpoint ? ScreenClass::phone : ScreenClass::tablet;
}

bool ResponsiveContext::isPhonePortrait() const { return isPhone() && size_.height() >= size_.width(); }

bool ResponsiveContext::isPhoneLandscape() const { return isPhone() && size_.width() > size_.height(); }

bool ScreenInfo::isTabletSize(QSize physicalPixels, qreal devicePixelRatio) {
    // A non-positive ratio counts as 1.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return std::min(physicalPixels.width(), physicalPixels.height()) / ratio >= ResponsiveContext::phoneBreakpoint;
}

bool ScreenInfo::isTabletDevice() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the device counts as a tablet.
    if (!screen) return true;
    const qreal ratio = screen->devicePixelRatio();
    // The screen size is scaled to physical pixels here and divided back in isTabletSize: 400×800
    // at ratio 2 becomes 800×1600, whose shortest side is 400, so it is a phone.
    return isTabletSize((QSizeF(screen->size()) * ratio).toSize(), ratio);
}

}  // namespace tovaka
