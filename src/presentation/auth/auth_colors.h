#pragma once

#include <QColor>

#include "core/theme/account_screen_colors.h"
#include "core/theme/app_palette.h"

namespace tovaka {

// The account screens keep the light look in every theme: they come before the user's settings are known.
namespace auth_colors {
inline constexpr QRgb kBrand = AppPalette::lightValues.primary;
inline constexpr QRgb kOnBrand = AppPalette::lightValues.onPrimary;
inline constexpr QRgb kCard = AppPalette::lightValues.card;
inline constexpr QRgb kScreenBackground = AppPalette::lightValues.background;
inline constexpr QRgb kFrame = AppPalette::lightValues.border;
inline constexpr QRgb kSecondaryText = AppPalette::lightValues.textSecondary;
inline constexpr QRgb kError = AppPalette::lightValues.error;
}  // namespace auth_colors

}  // namespace tovaka
