#pragma once

#include <QColor>

namespace tovaka {

// The colours every screen draws with. Exactly two instances exist, light() and highContrast(); obtain the one
// in effect through AppPaletteContext::colors(widget) while painting, so controls follow high-contrast mode.
class AppPalette {
public:
    // The tokens as ARGB numbers: the one table of the theme's colour values. The application QPalette and style
    // sheet (AppTheme) are built from it; read it directly only where a colour must be a compile-time constant.
    struct Values {
        QRgb primary, onPrimary, primaryDark, textPrimary, textSecondary, textHint, surface, card, background, border,
            divider, error, success, warning, info, highlight, shadow, primaryPressed, outlinedButton, disabledFill,
            disabledText, dividerRule, progressTrack, menuSelected, onMenuSelected, brightText, bevelLight, bevelShadow,
            boardPanel, scrollTab, speakAction;
        bool isHighContrast;
    };

    static constexpr Values lightValues{
        .primary = 0xFF7CB67C,
        .onPrimary = 0xFFFFFFFF,
        .primaryDark = 0xFF5A9A5A,
        .textPrimary = 0xFF2D3436,
        .textSecondary = 0xFF636E72,
        .textHint = 0xFF95A5A6,
        .surface = 0xFFFFFFFF,
        .card = 0xFFFFFFFF,
        .background = 0xFFFAF8F5,
        .border = 0xFFE0E0E0,
        .divider = 0xFFF0F0F0,
        .error = 0xFFEF5350,
        .success = 0xFF66BB6A,
        .warning = 0xFFFFA726,
        .info = 0xFF42A5F5,
        .highlight = 0xFFFFA726,
        .shadow = 0x1A000000,
        .primaryPressed = 0xFF5A9A5A,
        .outlinedButton = 0xFF7CB67C,
        .disabledFill = 0x1F2D3436,
        .disabledText = 0x612D3436,
        .dividerRule = 0xFFF0F0F0,
        .progressTrack = 0xFFF0F0F0,
        .menuSelected = 0xFFF0F0F0,
        .onMenuSelected = 0xFF2D3436,
        .brightText = 0xFFFFFFFF,
        .bevelLight = 0xFFFFFFFF,
        .bevelShadow = 0xFF000000,
        .boardPanel = 0x50F0F0F0,
        .scrollTab = 0xFF5A9A5A,
        .speakAction = 0xFF388E3C,
        .isHighContrast = false,
    };

    static constexpr Values highContrastValues{
        .primary = 0xFFFFEB3B,
        .onPrimary = 0xFF000000,
        .primaryDark = 0xFFFFEB3B,
        .textPrimary = 0xFFFFFFFF,
        .textSecondary = 0xFFCFCFCF,
        .textHint = 0xFFA0A0A0,
        .surface = 0xFF000000,
        .card = 0xFF1A1A1A,
        .background = 0xFF000000,
        .border = 0xFFFFFFFF,
        .divider = 0xFF757575,
        .error = 0xFFFF5252,
        .success = 0xFF66BB6A,
        .warning = 0xFFFFA726,
        .info = 0xFF64B5F6,
        .highlight = 0xFFFFEB3B,
        .shadow = 0x00000000,
        .primaryPressed = 0xFFFFF176,
        .outlinedButton = 0xFFFFFFFF,
        .disabledFill = 0x1FFFFFFF,
        .disabledText = 0x61FFFFFF,
        .dividerRule = 0xFFFFFFFF,
        .progressTrack = 0xFF1A1A1A,
        .menuSelected = 0xFFFFEB3B,
        .onMenuSelected = 0xFF000000,
        .brightText = 0xFFFFEB3B,
        .bevelLight = 0xFF757575,
        .bevelShadow = 0xFFFFFFFF,
        .boardPanel = 0xFF2A2A2A,
        .scrollTab = 0xFFFFFFFF,
        .speakAction = 0xFF66BB6A,
        .isHighContrast = true,
    };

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
    const QColor highlight;       // ring around a pressed tile
    const QColor shadow;          // transparent in high contrast
    const QColor primaryPressed;  // filled buttons while pressed
    const QColor outlinedButton;  // label and frame of outlined buttons
    const QColor disabledFill;    // disabled buttons and frames; the pressed tint of outlined and text buttons
    const QColor disabledText;    // labels of disabled controls
    const QColor dividerRule;     // divider frames and menu separators of the style sheet
    const QColor progressTrack;   // the unfilled part of progress bars
    const QColor menuSelected;    // the menu item under the pointer
    const QColor onMenuSelected;  // its text
    const QColor brightText;      // QPalette::BrightText
    const QColor bevelLight;      // QPalette::Light, the lit edge of toolkit-drawn bevels
    const QColor bevelShadow;     // QPalette::Shadow, their dark edge
    const QColor boardPanel;      // panels laid over a board: the core-word panel, the high-contrast dynamic row
    const QColor scrollTab;       // the tabs that scroll a board sideways; their chevron is onPrimary
    const QColor speakAction;     // the reading line's speak button
    const bool isHighContrast;    // drop shadows and glows, draw outlines instead

    AppPalette(const AppPalette&) = default;
    AppPalette& operator=(const AppPalette&) = delete;

private:
    explicit AppPalette(const Values& values);
};

}  // namespace tovaka
