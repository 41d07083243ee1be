#pragma once

#include <QColor>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include "core/theme/app_palette.h"
#include "domain/entities/enums.h"

namespace tovaka {

// The brand colour is the light palette's primary.
inline constexpr QRgb kBrandColor = AppPalette::lightValues.primary;

// The family of every text; kFallbackFontFamily covers the scripts it lacks.
inline constexpr QLatin1String kTextFontFamily("Heebo");
inline constexpr QLatin1String kFallbackFontFamily("NotoSansArabic");

// "טוֹבָקָה", "Tovaka" or "طوفاكا".
QString brandName(AppLanguage language);

// "SuezOne" for Hebrew and English, "Lalezar" for Arabic.
QString brandFontFamily(AppLanguage language);

// The brand font followed by the fallback family, for QFont::setFamilies.
QStringList brandFontFamilies(AppLanguage language);

}  // namespace tovaka
