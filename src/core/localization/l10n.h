#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <Qt>
#include <optional>

#include "domain/entities/enums.h"

class QWidget;

namespace tovaka {

class AppLocalizations;

// The current form of a retired language code ("iw" → "he", "in" → "id", "ji" → "yi", …); any other code
// unchanged. Takes a bare language code, not a whole locale name.
QString canonicalLanguageCode(const QString& languageCode);

// The locale's language code after the legacy map: "he" for a Hebrew locale however it was written.
QString languageCodeOf(const QLocale& locale);

// The UI language whose code is the locale's language after the legacy map; none for any other language.
std::optional<AppLanguage> uiLanguageOf(const QLocale& locale);

// True when the locale's language, after the legacy map, is "ar", "en" or "he".
bool isSupportedUiLanguage(const QLocale& locale);

// The UI language of a locale, Hebrew for every language without a catalogue.
AppLanguage brandLanguageOfLocale(const QLocale& locale);

// brandLanguageOfLocale of the widget's locale; Hebrew for no widget.
AppLanguage brandLanguageOf(const QWidget* widget);

// The locale the root window sets for a UI language.
QLocale localeFor(AppLanguage language);

// "he", "ar" or "en".
QString languageCode(AppLanguage language);

// Right to left for Hebrew and Arabic.
Qt::LayoutDirection uiDirectionFor(AppLanguage language);

// The language's name in its own language and script: "עברית", "العربية", "English".
QString languageNativeName(AppLanguage language);

// The text for a used-up monthly smart-creation allowance; with a renewal date, the date as dd/MM/yyyy.
QString aiQuotaExhaustedMessage(const AppLocalizations& l10n, std::optional<QDate> renewal);

enum class PluralCategory { zero, one, two, few, many, other };

// The language's plural category of a count. Arabic: zero (0), one (1), two (2), few (n % 100 in 3..10),
// many (n % 100 in 11..99), other. Every other language: one (1) and other.
PluralCategory pluralCategoryFor(AppLanguage language, int count);

// The same by a language code or locale name ("ar", "ar_EG", "en-US"); the legacy map applies.
PluralCategory pluralCategoryFor(const QString& localeName, int count);

}  // namespace tovaka
