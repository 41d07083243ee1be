#pragma once

#include <QColor>

// The printed board (the PDF page) has colours of its own: paper is white whatever the theme.
namespace tovaka::board_print_colors {

// The band behind the core words.
inline constexpr QRgb coreBand = 0xFFE8E8E8;

}  // namespace tovaka::board_print_colors
