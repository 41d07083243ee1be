#pragma once

#include <QColor>

namespace tovaka {

// The colours every screen draws with. Exactly two instances exist, light() and highContrast(); obtain the one
// in effect through AppPaletteContext::colors(widget) while painting, so controls follow high-contrast mode.
class AppPalette {
public:
    static const AppPalette& light();
    static const AppPalette& highContrast();

    const QColor primary;      // filled buttons, active controls, links, selected options
    const QColor onPrimary;    // text and icons on primary
    const QColor primaryDark;  // thin frames and accents
    const QColor textPrimary;
    const QColor textSecondary;  // also secondary icons
    const QColor textHint;       // hints, placeholders, disabled text
    const QColor surface;
    const QColor card;        // cards, sheets, dialogs, toasts
    const QColor background;  // screen background
    const QColor border;
    const QColor divider;  // dividers, inactive slider tracks, subtle fills, 1.5 px frames
    const QColor error;
    const QColor success;
    const QColor warning;
    const QColor info;
    const QColor highlight;     // ring around a pressed tile
    const QColor shadow;        // transparent in high contrast
    const bool isHighContrast;  // drop shadows and glows, draw outlines instead

    AppPalette(const AppPalette&) = default;
    AppPalette& operator=(const AppPalette&) = delete;

private:
    struct Values;
    explicit AppPalette(const Values& values);
};

}  // namespace tovaka
