/*
 * Maps between QLocale, bare language codes and the app's three UI languages, and chooses plural
 * categories. Every locale code passes through canonicalLanguageCode before it is matched, so the
 * retired subtag "iw" still selects Hebrew. Languages without a catalogue fall back to Hebrew for
 * branding. Plural choice applies the Arabic rule to Arabic and a one/other rule to everything
 * else.
 */
#include "core/localization/l10n.h"

#include <QWidget>
#include <array>
#include <cstdlib>
#include <string_view>

#include "core/localization/app_localizations.h"

namespace tovaka {

namespace {

struct RetiredCode {
    std::string_view retired;
    std::string_view current;
};

// Retired language subtags and their replacements (BCP 47 registry).
constexpr std::array<RetiredCode, 17> kRetiredCodes{{
    {"in", "id"},
    {"iw", "he"},
    {"ji", "yi"},
    {"jw", "jv"},
    {"mo", "ro"},
    {"aam", "aas"},
    {"adp", "dz"},
    {"ayx", "nun"},
    {"drh", "khk"},
    {"drw", "prs"},
    {"kzj", "dtp"},
    {"kzt", "dtp"},
    {"ktr", "dtp"},
    {"tdu", "dtp"},
    {"tnf", "prs"},
    {"yos", "zom"},
    {"yuu", "yug"},
}};

// Works on the absolute value, so -3 is few like 3. For example, 103 has last two digits 3 and is
// few, 111 gives 11 and is many, while 100 and 101 give 0 and 1 but are not 0 or 1 themselves, so
// both are other.
PluralCategory arabicCategory(int count) {
    const int n = std::abs(count);
    if (n == 0) return PluralCategory::zero;
    if (n == 1) return PluralCategory::one;
    if (n == 2) return PluralCategory::two;
    const int lastTwo = n % 100;
    if (lastTwo >= 3 && lastTwo <= 10) return PluralCategory::few;
    if (lastTwo >= 11) return PluralCategory::many;
    return PluralCategory::other;
}

}  // namespace

// A linear scan with exact, case-sensitive comparison: "iw" becomes "he", but "IW" comes back
// unchanged.
QString canonicalLanguageCode(const QString& languageCode) {
    for (const RetiredCode& code : kRetiredCodes) {
        if (languageCode == QLatin1String(code.retired.data(), static_cast<qsizetype>(code.retired.size())))
            return QString::fromLatin1(code.current.data(), static_cast<qsizetype>(code.current.size()));
    }
    return languageCode;
}

QString languageCodeOf(const QLocale& locale) {
    // The code Qt gives for the locale's language enum is canonicalized before anyone matches it.
    return canonicalLanguageCode(QLocale::languageToCode(locale.language()));
}

std::optional<AppLanguage> uiLanguageOf(const QLocale& locale) {
    // Empty when enumFromName finds no AppLanguage for the canonical code.
    return enumFromName<AppLanguage>(languageCodeOf(locale));
}

bool isSupportedUiLanguage(const QLocale& locale) { return uiLanguageOf(locale).has_value(); }

AppLanguage brandLanguageOfLocale(const QLocale& locale) { return uiLanguageOf(locale).value_or(AppLanguage::he); }

AppLanguage brandLanguageOf(const QWidget* widget) {
    return widget ? brandLanguageOfLocale(widget->locale()) : AppLanguage::he;
}

QLocale localeFor(AppLanguage language) {
    switch (language) {
        case AppLanguage::ar:
            return QLocale(QLocale::Arabic);
        case AppLanguage::en:
            return QLocale(QLocale::English);
        case AppLanguage::he:
            break;
    }
    // Reached for Hebrew and for any value outside the listed cases.
    return QLocale(QLocale::Hebrew);
}

QString languageCode(AppLanguage language) { return storedName(language); }

Qt::LayoutDirection uiDirectionFor(AppLanguage language) {
    return language == AppLanguage::en ? Qt::LeftToRight : Qt::RightToLeft;
}

QString languageNativeName(AppLanguage language) {
    switch (language) {
        case AppLanguage::ar:
            return QStringLiteral("العربية");
        case AppLanguage::en:
            return QStringLiteral("English");
        case AppLanguage::he:
            break;
    }
    return QStringLiteral("עברית");
}

QString aiQuotaExhaustedMessage(const AppLocalizations& l10n, std::optional<QDate> renewal) {
    if (!renewal) return l10n.aiQuotaExhausted();
    // Fixed digits and order whatever the UI language.
    return l10n.aiQuotaExhaustedRenewsOn(renewal->toString(u"dd/MM/yyyy"));
}

PluralCategory pluralCategoryFor(AppLanguage language, int count) {
    if (language == AppLanguage::ar) return arabicCategory(count);
    // Only exactly 1 is one here, so 0, -1 and 2 are all other.
    return count == 1 ? PluralCategory::one : PluralCategory::other;
}

PluralCategory pluralCategoryFor(const QString& localeName, int count) {
    // Takes the prefix up to the first '-' or '_', then lowercases and canonicalizes it. For
    // example, "AR_EG" becomes "ar" and gets the Arabic rule, and "iw-IL" becomes "he".
    qsizetype end = 0;
    while (end < localeName.size() && localeName[end] != u'-' && localeName[end] != u'_') ++end;
    const QString code = canonicalLanguageCode(localeName.left(end).toLower());
    if (code == u"ar") return arabicCategory(count);
    return count == 1 ? PluralCategory::one : PluralCategory::other;
}

}  // namespace tovaka
