#pragma once

#include <QColor>

namespace tovaka {

// The fixed colours of the account screens' controls (the rest follows the theme).
namespace auth_colors {
inline constexpr QRgb kBrand = 0xFF7CB67C;
inline constexpr QRgb kScreenBackground = 0xFFFAF8F5;
inline constexpr QRgb kFrame = 0xFFE0E0E0;
inline constexpr QRgb kSecondaryText = 0xFF636E72;
inline constexpr QRgb kError = 0xFFEF5350;
}  // namespace auth_colors

}  // namespace tovaka
