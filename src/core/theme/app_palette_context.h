#pragma once

#include "core/theme/app_palette.h"

class QPalette;
class QWidget;

namespace tovaka {

// Which AppPalette is in effect for a widget. The theme is dark (high contrast) when the widget's
// QPalette::Window colour is dark (HSL lightness below 128); AppTheme::apply sets that role application-wide.
// So do not recolour QPalette::Window of containers with a dark board colour: paint board backgrounds yourself
// (or use another role with autoFillBackground), else their children would switch to the high-contrast palette.
class AppPaletteContext {
public:
    // Null widget: the application palette decides.
    static const AppPalette& colors(const QWidget* widget);
    static const AppPalette& colors(const QPalette& palette);
    static bool isDark(const QPalette& palette);
};

}  // namespace tovaka
