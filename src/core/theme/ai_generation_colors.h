#pragma once

#include <QLatin1String>
#include <QRgb>
#include <array>

// The AI loading overlay and its board set progress grid: white ink on a darkened screen, an orb of soft blobs.
namespace tovaka::ai_generation_colors {

// The darkening behind the overlay, centre to edge (alpha 0.85, 0.7 at 30 %, 0.4 at 60 %, none at the rim).
inline constexpr QRgb scrim = 0xFF000000;
inline constexpr QRgb ink = 0xFFFFFFFF;

// The orb: halo, blobs and particles.
inline constexpr QRgb haloCentre = 0xFF64B5F6;
inline constexpr QRgb haloMiddle = 0xFFCE93D8;
inline constexpr std::array<QRgb, 3> blobs{0xFF7CB67C, 0xFF64B5F6, 0xFFCE93D8};
inline constexpr std::array<QRgb, 8> particles{0xFF7CB67C, 0xFF64B5F6, 0xFFCE93D8, 0xFFFFB74D,
                                               0xFF4FC3F7, 0xFFF48FB1, 0xFF81C784, 0xFFBA68C8};

// The photo tile of a generated main board: white fill, text and border, stored as text in the tile's row.
inline constexpr QLatin1String photoTileStored("#FFFFFF");

}  // namespace tovaka::ai_generation_colors
