#pragma once

#include <QColor>
#include <array>

#include "core/theme/app_palette.h"

// The fixed drawing colours of the game effects (confetti, fireworks, the chance toys, the reveal timer). The
// effects look the same in both themes, so these are not palette tokens; the palette's values appear where the
// effects borrow the brand green or the dark ink.
namespace tovaka::game_effect_colors {

// The party hues that confetti, sparks and bursts are picked from.
inline constexpr QRgb brandGreen = AppPalette::lightValues.primary;
inline constexpr QRgb sunYellow = 0xFFFFD93D;
inline constexpr QRgb coral = 0xFFFF6B6B;
inline constexpr QRgb skyBlue = 0xFF4D96FF;
inline constexpr QRgb tangerine = 0xFFFF9F45;
inline constexpr QRgb lavender = 0xFFB980F0;
inline constexpr QRgb mint = 0xFF3EC9A7;
inline constexpr QRgb rose = 0xFFFF7BAC;

// Each effect's own pick list. The order is part of the look: the seeded random picks by index.
inline constexpr std::array<QRgb, 8> confettiHues{brandGreen, coral,    sunYellow, skyBlue,
                                                  tangerine,  lavender, mint,      rose};
inline constexpr std::array<QRgb, 8> fireworkHues{sunYellow, coral,     skyBlue, brandGreen,
                                                  lavender,  tangerine, mint,    rose};
inline constexpr std::array<QRgb, 6> scratchCardHues{brandGreen, coral, sunYellow, skyBlue, lavender, tangerine};
inline constexpr std::array<QRgb, 6> drumrollHues{brandGreen, sunYellow, coral, skyBlue, tangerine, lavender};

// Dims the board behind an effect; drawn faded.
inline constexpr QRgb scrim = 0xFF000000;
// Soft drop shadows under dice, coins and the close button; drawn faded.
inline constexpr QRgb shadow = 0xFF000000;
// Paints shapes whose alpha alone counts: shadow silhouettes, scratched-off foil.
inline constexpr QRgb mask = 0xFF000000;
// Faces of the dice, the close button, the picture window of the timer and the scratch card.
inline constexpr QRgb face = 0xFFFFFFFF;
// Light itself: spark heads, flashes, twinkles, bubble films and pops, foil stars, the timer's track.
inline constexpr QRgb light = 0xFFFFFFFF;
// Text and strokes on faces: the timer's seconds, the close cross, the drum's rim.
inline constexpr QRgb ink = AppPalette::lightValues.textPrimary;

// The reveal timer's shaded slices; also the foil's first stop.
inline constexpr QRgb timerShade = 0xFFB9C0C7;

inline constexpr QRgb dicePip = 0xFF1A1A1A;

inline constexpr QRgb coinHighlight = 0xFFFDE9A8;
inline constexpr QRgb coinGold = 0xFFF4C542;
inline constexpr QRgb coinShade = 0xFFD9A227;
inline constexpr QRgb coinRim = 0xFFB8860B;
inline constexpr QRgb coinLabel = 0xFF5D4037;

inline constexpr QRgb drumBody = 0xFFD95757;
inline constexpr QRgb drumHead = 0xFFF5EEDC;
inline constexpr QRgb drumStick = 0xFFC49A5A;
inline constexpr QRgb drumStickTip = 0xFFA97E42;
inline constexpr QRgb tadaStar = 0xFFFFC93D;

// The scratch card's silver foil, a diagonal gradient.
inline constexpr QRgb foilEdge = timerShade;
inline constexpr QRgb foilShine = 0xFFE4E8EC;
inline constexpr QRgb foilShadow = 0xFFAEB6BD;

// Soap bubbles: rim, shine and two faint tints of their film.
inline constexpr QRgb bubbleRim = 0x8CFFFFFF;
inline constexpr QRgb bubbleShine = 0xC8FFFFFF;
inline constexpr QRgb bubblePinkTint = 0xFFFF8FC7;
inline constexpr QRgb bubbleCyanTint = 0xFF7DE8E0;

}  // namespace tovaka::game_effect_colors
