/*
 * Serves the three built-in text catalogues and fills in their messages. Each catalogue is a
 * function-local static picked by language and holds pointers to message and plural tables indexed
 * by id. text copies a pattern and substitutes %1 to %9 in one pass, but only when values are
 * given. plural first picks the form for the count, then puts the count in for %1. The
 * static_asserts reject at compile time any Hebrew or Arabic table whose placeholders differ from
 * the English ones.
 */
#include "core/localization/app_localizations.h"

#include <QLocale>
#include <QStringView>
#include <QWidget>
#include <stdexcept>

#include "core/localization/arb/app_localizations_ar.h"
#include "core/localization/arb/app_localizations_en.h"
#include "core/localization/arb/app_localizations_he.h"
#include "core/localization/l10n.h"

namespace tovaka {

static_assert(catalogue_checks::samePlaceholders(kHebrewMessages, kEnglishMessages),
              "a Hebrew text takes other placeholders than its English text");
static_assert(catalogue_checks::samePlaceholders(kArabicMessages, kEnglishMessages),
              "an Arabic text takes other placeholders than its English text");

namespace {

QString fromTable(std::u16string_view text) {
    return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

// One pass, so a value that itself contains "%2" is never substituted again.
QString fillPlaceholders(std::u16string_view pattern, std::initializer_list<QString> args) {
    const QString* values = std::data(args);
    const qsizetype valueCount = static_cast<qsizetype>(args.size());
    QString result;
    result.reserve(static_cast<qsizetype>(pattern.size()));
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i];
        if (c == u'%' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' && pattern[i + 1] <= u'9') {
            const qsizetype index = pattern[i + 1] - u'1';
            // A placeholder past the given values is copied as written, and only one digit is
            // read. With the single value "5", "%2 of %1" becomes "%2 of 5" and "%10" becomes
            // "50".
            if (index < valueCount) {
                result += values[index];
                ++i;
                continue;
            }
        }
        result += QChar(c);
    }
    return result;
}

std::u16string_view formFor(const PluralForms& forms, AppLanguage language, int count) {
    // Exact 0, 1 and 2 take their own forms wherever the language has them, before the category rule.
    if (count == 0 && !forms.zero.empty()) return forms.zero;
    if (count == 1 && !forms.one.empty()) return forms.one;
    if (count == 2 && !forms.two.empty()) return forms.two;
    // The other category, and any category whose form is empty, fall back to forms.other.
    std::u16string_view form;
    switch (pluralCategoryFor(language, count)) {
        case PluralCategory::zero:
            form = forms.zero;
            break;
        case PluralCategory::one:
            form = forms.one;
            break;
        case PluralCategory::two:
            form = forms.two;
            break;
        case PluralCategory::few:
            form = forms.few;
            break;
        case PluralCategory::many:
            form = forms.many;
            break;
        case PluralCategory::other:
            break;
    }
    return form.empty() ? forms.other : form;
}

}  // namespace

// Each catalogue is built on first use, once, and lives until exit. Any language value outside the
// three cases also falls through to Hebrew.
const AppLocalizations& AppLocalizations::forLanguage(AppLanguage language) {
    static const AppLocalizationsHe hebrew;
    static const AppLocalizationsAr arabic;
    static const AppLocalizationsEn english;
    switch (language) {
        case AppLanguage::ar:
            return arabic;
        case AppLanguage::en:
            return english;
        case AppLanguage::he:
            break;
    }
    return hebrew;
}

const AppLocalizations& AppLocalizations::of(const QWidget* widget) { return forLanguage(brandLanguageOf(widget)); }

QString AppLocalizations::localeName() const { return languageCode(m_language); }

QString AppLocalizations::text(MessageId id, std::initializer_list<QString> args) const {
    // The id is cast straight to an index, so the table needs an entry for every id, as the
    // constructor requires. Without args the pattern is copied unchanged, so a literal "%1" stays
    // in the text.
    const std::u16string_view pattern = m_messages[static_cast<std::size_t>(id)].text;
    return args.size() == 0 ? fromTable(pattern) : fillPlaceholders(pattern, args);
}

QString AppLocalizations::plural(PluralMessageId id, int count) const {
    const PluralForms& forms = m_plurals[static_cast<std::size_t>(id)].forms;
    return fillPlaceholders(formFor(forms, m_language, count), {QString::number(count)});
}

const AppLocalizations& lookupAppLocalizations(const QLocale& locale) {
    const std::optional<AppLanguage> language = uiLanguageOf(locale);
    // Locales that uiLanguageOf maps to no catalogue throw here instead of falling back to Hebrew
    // as of does.
    if (!language) {
        throw std::invalid_argument(
            QStringLiteral("No text catalogue for the locale \"%1\"; the user interface speaks ar, en and he")
                .arg(locale.name())
                .toStdString());
    }
    return AppLocalizations::forLanguage(*language);
}

}  // namespace tovaka
