/*
 * Builds the ready glow as one centred shadow, 24 blur and 4 spread, in the palette's primary
 * colour at alpha 90, or an empty list in high contrast.
 */
#include "core/theme/ai_create_style.h"

namespace tovaka {

namespace {

constexpr int glowAlpha = 90;
constexpr qreal glowBlur = 24;
constexpr qreal glowSpread = 4;

}  // namespace

QList<ShadowSpec> AiCreateStyle::readyGlow(const AppPalette& palette) {
    if (palette.isHighContrast) return {};
    QColor color = palette.primary;
    color.setAlpha(glowAlpha);
    return {ShadowSpec{color, glowBlur, glowSpread, QPointF(0, 0)}};
}

}  // namespace tovaka
