#pragma once

#include <QColor>

#include "core/theme/app_palette.h"
#include "core/theme/color_math.h"

// The miniature of a board on the home screen's cards has colours of its own: it stands for the board, not for
// the theme around it.
namespace tovaka::board_preview_colors {

// Behind a board without a background colour of its own.
inline constexpr QRgb background = 0xFFF0F0F0;
// Behind every board while high contrast is on.
inline constexpr QRgb highContrastBackground = color_math::black;
// The band behind the core words (#F0F0F0 at alpha 80).
inline constexpr QRgb coreBand = AppPalette::lightValues.boardPanel;
// The front panel of a folder tile is this far from white towards the folder's colour.
inline constexpr qreal folderFrontTint = 0.85;

// Share `t` of the way from `from` to `to`, every channel alike (alpha included).
inline QColor lerp(const QColor& from, const QColor& to, qreal t) {
    const auto mix = [t](int a, int b) { return qRound(a + (b - a) * t); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()),
                  mix(from.alpha(), to.alpha()));
}

// The front panel of a folder tile whose back is `body`.
inline QColor folderFront(const QColor& body) {
    return lerp(QColor::fromRgba(color_math::white), body, folderFrontTint);
}

// `over` drawn at its own alpha on the opaque `under`.
inline QColor composite(const QColor& over, const QColor& under) {
    const qreal a = over.alphaF();
    const auto mix = [a](int top, int bottom) { return qRound(top * a + bottom * (1 - a)); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

}  // namespace tovaka::board_preview_colors
