#include "core/theme/collection_style.h"

#include "core/theme/app_colors.h"

namespace tovaka {

namespace {

constexpr qreal boardBorderWidth = 5;
constexpr QRgb brandGreen = 0xFF7CB67C;

}  // namespace

QString CollectionStyle::hex(const QColor& color) {
    return QStringLiteral("#%1").arg(color.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

std::optional<BorderSpec> CollectionStyle::boardBorder(const std::optional<QString>& hexText) {
    if (!hexText) return std::nullopt;
    return BorderSpec{colorFromHex(*hexText, QColor::fromRgba(brandGreen)), boardBorderWidth};
}

}  // namespace tovaka
