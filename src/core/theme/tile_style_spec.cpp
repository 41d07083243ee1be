/*
 * Computes tile corner radii from shape and style, and the simple style's flatter colours by
 * blending the category set's channels.
 */
#include "core/theme/tile_style_spec.h"

#include <algorithm>
#include <cmath>

namespace tovaka {

namespace {

constexpr qreal simpleRadius = 4;
constexpr qreal tovakaRadius = 16;
constexpr double simpleBackgroundTowardBorder = 0.35;
constexpr double simpleTextTowardBlack = 0.45;

// Blends one 0–255 channel and rounds to the nearest step; the clamp catches t outside 0..1, e.g.
// a=0, b=200, t=1.5 gives 300, clamped to 255.
int lerpChannel(int a, int b, double t) {
    const long value = std::lround(a + (b - a) * t);
    return static_cast<int>(std::clamp(value, 0L, 255L));
}

}  // namespace

qreal TileStyleSpec::borderRadiusFor(TileShape shape, TileStyle style) {
    switch (shape) {
        case TileShape::square:
            return 0;
        case TileShape::circle:
        case TileShape::ellipse:
            return fullyRound;
        case TileShape::rounded:
        case TileShape::folder:
            break;
    }
    return style == TileStyle::simple ? simpleRadius : tovakaRadius;
}

CategoryColorSet TileStyleSpec::simpleColors(const CategoryColorSet& set) {
    return CategoryColorSet{
        .background = lerp(set.background, set.border, simpleBackgroundTowardBorder),
        .border = set.text,
        .text = lerp(set.text, QColor(Qt::black), simpleTextTowardBlack),
        .gradient = std::nullopt,
    };
}

// Reads both colours as packed ARGB, so colours built in any colour spec are blended in RGB.
QColor TileStyleSpec::lerp(const QColor& a, const QColor& b, double t) {
    const QRgb x = a.rgba();
    const QRgb y = b.rgba();
    return QColor(lerpChannel(qRed(x), qRed(y), t), lerpChannel(qGreen(x), qGreen(y), t),
                  lerpChannel(qBlue(x), qBlue(y), t), lerpChannel(qAlpha(x), qAlpha(y), t));
}

}  // namespace tovaka
