#pragma once

#include <QColor>

#include "core/theme/category_color_set.h"
#include "domain/entities/enums.h"

namespace tovaka {

// Shape and flat-colour rules of the two tile styles.
class TileStyleSpec {
public:
    static constexpr qreal fullyRound = 999;

    // square 0; circle and ellipse fullyRound; others 4 (simple) or 16 (tovaka).
    static qreal borderRadiusFor(TileShape shape, TileStyle style);
    // The simple style's flatter colours: background 35 % toward the border, border = text, text 45 % toward
    // black, no gradient.
    static CategoryColorSet simpleColors(const CategoryColorSet& set);
    // Linear interpolation of alpha, red, green and blue (t = 0 gives a), rounded to the nearest step.
    static QColor lerp(const QColor& a, const QColor& b, double t);
};

}  // namespace tovaka
