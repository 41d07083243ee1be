/*
 * Picks the brand's name and display font for each UI language; Arabic gets its own name and font,
 * and Hebrew is the name for every other value.
 */
#include "core/localization/brand.h"

namespace tovaka {

QString brandName(AppLanguage language) {
    switch (language) {
        case AppLanguage::ar:
            return QStringLiteral("طوفاكا");
        case AppLanguage::en:
            return QStringLiteral("Tovaka");
        case AppLanguage::he:
            break;
    }
    // Reached for Hebrew and for any value outside the two cases that return.
    return QStringLiteral("טוֹבָקָה");
}

QString brandFontFamily(AppLanguage language) {
    return language == AppLanguage::ar ? QStringLiteral("Lalezar") : QStringLiteral("SuezOne");
}

QStringList brandFontFamilies(AppLanguage language) { return {brandFontFamily(language), kFallbackFontFamily}; }

}  // namespace tovaka
