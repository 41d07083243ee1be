#include "core/theme/app_palette.h"

namespace tovaka {

struct AppPalette::Values {
    QRgb primary, onPrimary, primaryDark, textPrimary, textSecondary, textHint, surface, card, background, border,
        divider, error, success, warning, info, highlight, shadow;
    bool isHighContrast;
};

namespace {

constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb black = 0xFF000000;
constexpr QRgb transparent = 0x00000000;

}  // namespace

AppPalette::AppPalette(const Values& v)
    : primary(QColor::fromRgba(v.primary)),
      onPrimary(QColor::fromRgba(v.onPrimary)),
      primaryDark(QColor::fromRgba(v.primaryDark)),
      textPrimary(QColor::fromRgba(v.textPrimary)),
      textSecondary(QColor::fromRgba(v.textSecondary)),
      textHint(QColor::fromRgba(v.textHint)),
      surface(QColor::fromRgba(v.surface)),
      card(QColor::fromRgba(v.card)),
      background(QColor::fromRgba(v.background)),
      border(QColor::fromRgba(v.border)),
      divider(QColor::fromRgba(v.divider)),
      error(QColor::fromRgba(v.error)),
      success(QColor::fromRgba(v.success)),
      warning(QColor::fromRgba(v.warning)),
      info(QColor::fromRgba(v.info)),
      highlight(QColor::fromRgba(v.highlight)),
      shadow(QColor::fromRgba(v.shadow)),
      isHighContrast(v.isHighContrast) {}

const AppPalette& AppPalette::light() {
    static const AppPalette palette(Values{
        .primary = 0xFF7CB67C,
        .onPrimary = white,
        .primaryDark = 0xFF5A9A5A,
        .textPrimary = 0xFF2D3436,
        .textSecondary = 0xFF636E72,
        .textHint = 0xFF95A5A6,
        .surface = white,
        .card = white,
        .background = 0xFFFAF8F5,
        .border = 0xFFE0E0E0,
        .divider = 0xFFF0F0F0,
        .error = 0xFFEF5350,
        .success = 0xFF66BB6A,
        .warning = 0xFFFFA726,
        .info = 0xFF42A5F5,
        .highlight = 0xFFFFA726,
        .shadow = 0x1A000000,
        .isHighContrast = false,
    });
    return palette;
}

const AppPalette& AppPalette::highContrast() {
    static const AppPalette palette(Values{
        .primary = 0xFFFFEB3B,
        .onPrimary = black,
        .primaryDark = 0xFFFFEB3B,
        .textPrimary = white,
        .textSecondary = 0xFFCFCFCF,
        .textHint = 0xFFA0A0A0,
        .surface = black,
        .card = 0xFF1A1A1A,
        .background = black,
        .border = white,
        .divider = 0xFF757575,
        .error = 0xFFFF5252,
        .success = 0xFF66BB6A,
        .warning = 0xFFFFA726,
        .info = 0xFF64B5F6,
        .highlight = 0xFFFFEB3B,
        .shadow = transparent,
        .isHighContrast = true,
    });
    return palette;
}

}  // namespace tovaka
