/*
 * Checks the localization helpers of the core. It covers how retired ISO language codes map to
 * current ones and how a QLocale, or a widget's inherited locale, decides the UI language and the
 * brand language. It also covers each language's code, layout direction and native name, the
 * CLDR-style plural category for a count, and the wording of the AI quota message. Each `_data`
 * slot feeds rows to the same-named test, which QtTest runs once per row. The slots share no
 * state, so their order does not matter.
 */
#include <QWidget>
#include <QtTest>

#include "core/localization/app_localizations.h"
#include "core/localization/l10n.h"

using namespace tovaka;

namespace {

// Only the names he, ar and en reach this, and the tests treat them as valid AppLanguage names, so
// the optional is unwrapped without a check.
AppLanguage languageNamed(const QString& code) { return enumFromName<AppLanguage>(code).value(); }

}  // namespace

class TestL10n : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a withdrawn code with its replacement, for example iw gives he. The fr, he,
    // ar and empty rows require that any other input, supported or not, comes back unchanged
    // rather than being blanked or defaulted.
    void canonicalLanguageCodeReplacesRetiredCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("iw") << "iw"
                            << "he";
        QTest::newRow("in") << "in"
                            << "id";
        QTest::newRow("ji") << "ji"
                            << "yi";
        QTest::newRow("jw") << "jw"
                            << "jv";
        QTest::newRow("mo") << "mo"
                            << "ro";
        QTest::newRow("he unchanged") << "he"
                                      << "he";
        QTest::newRow("ar unchanged") << "ar"
                                      << "ar";
        QTest::newRow("fr unchanged") << "fr"
                                      << "fr";
        QTest::newRow("empty") << ""
                               << "";
    }

    void canonicalLanguageCodeReplacesRetiredCodes() {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(canonicalLanguageCode(code), expected);
    }

    // Each row states four expectations for a locale name. The supported column says whether it is
    // a UI language. The brand column gives the brand language, which falls back to he for
    // unsupported locales such as fr or C. The code column gives the language code that
    // languageCodeOf reports, which is canonicalised even when unsupported (in gives id) and is C
    // for the C locale.
    void uiLanguageOfLocales_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("code");
        QTest::newRow("he") << "he" << true << "he"
                            << "he";
        QTest::newRow("legacy iw") << "iw" << true << "he"
                                   << "he";
        QTest::newRow("ar_SA") << "ar_SA" << true << "ar"
                               << "ar";
        QTest::newRow("en_GB") << "en_GB" << true << "en"
                               << "en";
        QTest::newRow("fr") << "fr" << false << "he"
                            << "fr";
        QTest::newRow("legacy in") << "in" << false << "he"
                                   << "id";
        QTest::newRow("C") << "C" << false << "he"
                           << "C";
    }

    void uiLanguageOfLocales() {
        QFETCH(QString, locale);
        QFETCH(bool, supported);
        QFETCH(QString, brand);
        QFETCH(QString, code);
        const QLocale qlocale(locale);
        QCOMPARE(isSupportedUiLanguage(qlocale), supported);
        // uiLanguageOf must agree with isSupportedUiLanguage: it yields a language exactly when
        // the locale is supported.
        QCOMPARE(uiLanguageOf(qlocale).has_value(), supported);
        QCOMPARE(brandLanguageOfLocale(qlocale), languageNamed(brand));
        QCOMPARE(languageCodeOf(qlocale), code);

        // The locale is set on the parent only, so brandLanguageOf on the child must read the
        // locale the child inherits through Qt's locale propagation and reach the same brand
        // language as the direct locale check.
        QWidget parent;
        QWidget child(&parent);
        parent.setLocale(qlocale);
        QCOMPARE(brandLanguageOf(&child), languageNamed(brand));
    }

    // A null widget gets the same default as an unsupported locale.
    void brandLanguageOfNoWidgetIsHebrew() { QCOMPARE(brandLanguageOf(nullptr), AppLanguage::he); }

    void perLanguageValues_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("nativeName");
        QTest::newRow("he") << "he" << Qt::RightToLeft << QStringLiteral("עברית");
        QTest::newRow("ar") << "ar" << Qt::RightToLeft << QStringLiteral("العربية");
        QTest::newRow("en") << "en" << Qt::LeftToRight << QStringLiteral("English");
    }

    // Besides the per-language values, this checks that localeFor round-trips. The locale it
    // builds must give back the same code, text direction and brand language, so the
    // language-to-locale and locale-to-language helpers agree.
    void perLanguageValues() {
        QFETCH(QString, code);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, nativeName);
        const AppLanguage language = languageNamed(code);
        QCOMPARE(languageCode(language), code);
        QCOMPARE(uiDirectionFor(language), direction);
        QCOMPARE(languageNativeName(language), nativeName);
        const QLocale locale = localeFor(language);
        QCOMPARE(languageCodeOf(locale), code);
        QCOMPARE(locale.textDirection(), direction);
        QCOMPARE(brandLanguageOfLocale(locale), language);
    }

    // Expectations follow CLDR plural rules. English is one only for 1. Arabic is zero for 0, one
    // for 1 and two for 2, few when n mod 100 is 3 to 10, many when it is 11 to 99, and other
    // otherwise. For example, 103 mod 100 is 3, so few; 111 gives 11, so many; 100, 101, 102 and
    // 200 give other. Region suffixes with underscore or dash and the retired iw must resolve
    // alike.
    void pluralCategories_data() {
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        const auto row = [](const char* locale, int count, PluralCategory expected) {
            // The category is stored as int so the data column uses a built-in type; the row name
            // joins locale and count, such as "ar 11".
            QTest::addRow("%s %d", locale, count) << QString::fromLatin1(locale) << count << int(expected);
        };
        row("en", 0, PluralCategory::other);
        row("en", 1, PluralCategory::one);
        row("en", 2, PluralCategory::other);
        row("en_US", 11, PluralCategory::other);
        row("he", 1, PluralCategory::one);
        row("he", 2, PluralCategory::other);
        row("iw", 1, PluralCategory::one);
        row("he_IL", 20, PluralCategory::other);
        row("ar", 0, PluralCategory::zero);
        row("ar", 1, PluralCategory::one);
        row("ar", 2, PluralCategory::two);
        row("ar", 3, PluralCategory::few);
        row("ar", 10, PluralCategory::few);
        row("ar", 11, PluralCategory::many);
        row("ar", 99, PluralCategory::many);
        row("ar", 100, PluralCategory::other);
        row("ar", 101, PluralCategory::other);
        row("ar", 102, PluralCategory::other);
        row("ar_EG", 103, PluralCategory::few);
        row("ar-SA", 111, PluralCategory::many);
        row("ar", 200, PluralCategory::other);
        row("fr", 1, PluralCategory::one);
    }

    void pluralCategories() {
        QFETCH(QString, localeName);
        QFETCH(int, count);
        QFETCH(int, expected);
        QCOMPARE(int(pluralCategoryFor(localeName, count)), expected);
        // The AppLanguage overload is checked only for rows whose locale is a UI language; the fr
        // row exercises only the string overload.
        if (const auto language = uiLanguageOf(QLocale(localeName)))
            QCOMPARE(int(pluralCategoryFor(*language, count)), expected);
    }

    void aiQuotaMessage() {
        const AppLocalizations& en = AppLocalizations::forLanguage(AppLanguage::en);
        // The renewal date is written as dd/MM/yyyy with zero padding, so 5 March 2026 becomes
        // 05/03/2026, and a missing date switches to the sentence without a date.
        QCOMPARE(aiQuotaExhaustedMessage(en, QDate(2026, 3, 5)),
                 QStringLiteral("You've reached this month's smart-creation allowance. It will renew on 05/03/2026."));
        QCOMPARE(aiQuotaExhaustedMessage(en, std::nullopt),
                 QStringLiteral("You've reached this month's smart-creation allowance. It will renew next month."));
        for (AppLanguage language : {AppLanguage::he, AppLanguage::ar}) {
            const AppLocalizations& l10n = AppLocalizations::forLanguage(language);
            // For he and ar the expectation comes from the catalogue's own parameterised message,
            // so the translated wording is not pinned, only that the same date formatting is used
            // in every language.
            QCOMPARE(aiQuotaExhaustedMessage(l10n, QDate(2027, 12, 31)),
                     l10n.aiQuotaExhaustedRenewsOn(QStringLiteral("31/12/2027")));
            QVERIFY(aiQuotaExhaustedMessage(l10n, QDate(2026, 3, 5)).contains(u"05/03/2026"));
            QCOMPARE(aiQuotaExhaustedMessage(l10n, std::nullopt), l10n.aiQuotaExhausted());
        }
    }
};

QTEST_MAIN(TestL10n)
#include "test_l10n.moc"
