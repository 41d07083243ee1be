/*
 * Turns colours into stored hex text and builds the outline of a collection's board card.
 */
#include "core/theme/collection_style.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_palette.h"

namespace tovaka {

namespace {

constexpr qreal boardBorderWidth = 5;

}  // namespace

// Masks to the 24 RGB bits and zero-pads to six digits: QColor(10, 20, 30) gives #0A141E.
QString CollectionStyle::hex(const QColor& color) {
    return QStringLiteral("#%1").arg(color.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

std::optional<BorderSpec> CollectionStyle::boardBorder(const std::optional<QString>& hexText) {
    if (!hexText) return std::nullopt;
    return BorderSpec{colorFromHex(*hexText, AppPalette::light().primary), boardBorderWidth};
}

}  // namespace tovaka
