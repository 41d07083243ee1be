/*
 * Picks the light or high-contrast palette from the lightness of a QPalette's Window colour. With
 * no widget, the application palette decides.
 */
#include "core/theme/app_palette_context.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

namespace tovaka {

namespace {

constexpr int darkLightnessLimit = 128;

}  // namespace

bool AppPaletteContext::isDark(const QPalette& palette) {
    // The light background FAF8F5 has lightness 247, and the high-contrast background black has 0.
    return palette.color(QPalette::Window).lightness() < darkLightnessLimit;
}

const AppPalette& AppPaletteContext::colors(const QPalette& palette) {
    return isDark(palette) ? AppPalette::highContrast() : AppPalette::light();
}

const AppPalette& AppPaletteContext::colors(const QWidget* widget) {
    return colors(widget ? widget->palette() : QGuiApplication::palette());
}

}  // namespace tovaka
