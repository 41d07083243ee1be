/*
 * Checks the Hebrew, English and Arabic message catalogues: the exact English wording of the
 * member accessors, that every message in every language is filled in and written in that
 * language's script, how placeholders and plural forms are filled, and how a locale or a widget
 * selects a catalogue. There is one catalogue object per language, reached through forLanguage,
 * lookupAppLocalizations or of, and the tests only read from it. Texts are reached through named
 * members or through text and plural with enum ids, and some tests check that both routes give the
 * same text. lookupAppLocalizations throws for an unsupported locale, while of falls back to
 * Hebrew.
 */
#include <QRegularExpression>
#include <QWidget>
#include <QtTest>
#include <stdexcept>

#include "core/localization/app_localizations.h"

using namespace tovaka;

namespace {

using Getter = QString (*)(const AppLocalizations&);

// Maps a stored language code to its catalogue. value() is taken without a check, so callers pass
// only he, en or ar.
const AppLocalizations& catalogue(const QString& code) {
    return AppLocalizations::forLanguage(enumFromName<AppLanguage>(code).value());
}

// Counts only letters of the given script. Digits, spaces and punctuation never count, so "3
// boards" gives 6 Latin letters.
int lettersOf(const QString& text, QChar::Script script) {
    int count = 0;
    for (const QChar c : text) {
        if (c.isLetter() && c.script() == script) ++count;
    }
    return count;
}

// A text with no letters at all, only digits and signs, skips the script checks.
bool hasLetters(const QString& text) {
    for (const QChar c : text) {
        if (c.isLetter()) return true;
    }
    return false;
}

// The wording each member gives in English, as the screens quote it.
struct EnglishRow {
    // Used as the row tag in the test output.
    const char* member;
    // The captureless lambdas in the table convert to this plain function pointer. Those for
    // messages that take arguments pass fixed values.
    Getter get;
    // UTF-16 literal, so the em dash and other non-ASCII characters compare exactly.
    const char16_t* english;
};

// The two updateRequiredMinimumVersion rows show that the value is appended as given: an empty
// value leaves the text ending in a colon and a space.
const EnglishRow kEnglishRows[] = {
    {"appTitle", [](const AppLocalizations& l) { return l.appTitle(); }, u"Tovaka"},
    {"commonCancel", [](const AppLocalizations& l) { return l.commonCancel(); }, u"Cancel"},
    {"commonExit", [](const AppLocalizations& l) { return l.commonExit(); }, u"Exit"},
    {"commonBack", [](const AppLocalizations& l) { return l.commonBack(); }, u"Back"},
    {"commonNoInternet", [](const AppLocalizations& l) { return l.commonNoInternet(); },
     u"No internet connection. Please try again."},
    {"commonErrorTryAgain", [](const AppLocalizations& l) { return l.commonErrorTryAgain(); },
     u"An error occurred. Please try again."},
    {"backExitTitle", [](const AppLocalizations& l) { return l.backExitTitle(); }, u"Exit the app?"},
    {"keyboardHide", [](const AppLocalizations& l) { return l.keyboardHide(); }, u"Hide keyboard"},
    {"privacyPolicy", [](const AppLocalizations& l) { return l.privacyPolicy(); }, u"Privacy policy"},
    {"privacyTermsOfUse", [](const AppLocalizations& l) { return l.privacyTermsOfUse(); }, u"Terms of use"},
    {"authWelcomeSubtitle", [](const AppLocalizations& l) { return l.authWelcomeSubtitle(); }, u"Welcome to Tovaka"},
    {"authSignIn", [](const AppLocalizations& l) { return l.authSignIn(); }, u"Sign in"},
    {"authSignUp", [](const AppLocalizations& l) { return l.authSignUp(); }, u"Sign up"},
    {"authForgotPassword", [](const AppLocalizations& l) { return l.authForgotPassword(); }, u"Forgot your password?"},
    {"authAcceptTermsLead", [](const AppLocalizations& l) { return l.authAcceptTermsLead(); },
     u"By continuing, you accept the"},
    {"authUnknownEmail", [](const AppLocalizations& l) { return l.authUnknownEmail(); },
     u"There's no account with this email address \u2014 want to sign up?"},
    {"authIncorrectCredentials", [](const AppLocalizations& l) { return l.authIncorrectCredentials(); },
     u"Incorrect sign-in details"},
    {"authEmailNotVerified", [](const AppLocalizations& l) { return l.authEmailNotVerified(); },
     u"Your email hasn't been verified. Check your inbox and tap the link."},
    {"authEmailAlreadyRegistered", [](const AppLocalizations& l) { return l.authEmailAlreadyRegistered(); },
     u"This email is already registered."},
    {"authSessionExpired", [](const AppLocalizations& l) { return l.authSessionExpired(); },
     u"Your session expired \u2014 please sign in again"},
    {"authCheckInboxTitle", [](const AppLocalizations& l) { return l.authCheckInboxTitle(); }, u"Check your inbox"},
    {"authVerificationSentSubtitle", [](const AppLocalizations& l) { return l.authVerificationSentSubtitle(); },
     u"We've sent you a verification email"},
    {"authVerificationSentBody", [](const AppLocalizations& l) { return l.authVerificationSentBody(); },
     u"We've sent you an email with a verification link. Tap the link to activate your account, then sign in "
     u"to the app."},
    {"authEmailLabel", [](const AppLocalizations& l) { return l.authEmailLabel(); }, u"Email"},
    {"authEmailRequired", [](const AppLocalizations& l) { return l.authEmailRequired(); }, u"Email is required"},
    {"authEmailInvalid", [](const AppLocalizations& l) { return l.authEmailInvalid(); }, u"Invalid email address"},
    {"authPasswordLabel", [](const AppLocalizations& l) { return l.authPasswordLabel(); }, u"Password"},
    {"authPasswordMinLength", [](const AppLocalizations& l) { return l.authPasswordMinLength(); },
     u"At least 6 characters"},
    {"authShowPassword", [](const AppLocalizations& l) { return l.authShowPassword(); }, u"Show password"},
    {"authHidePassword", [](const AppLocalizations& l) { return l.authHidePassword(); }, u"Hide password"},
    {"authLanguageLabel", [](const AppLocalizations& l) { return l.authLanguageLabel(); }, u"Language"},
    {"authResetTitle", [](const AppLocalizations& l) { return l.authResetTitle(); }, u"Password recovery"},
    {"authResetSubtitle", [](const AppLocalizations& l) { return l.authResetSubtitle(); },
     u"Enter your email address and we'll send you a password-reset link."},
    {"authResetSend", [](const AppLocalizations& l) { return l.authResetSend(); }, u"Send reset link"},
    {"authResetSent", [](const AppLocalizations& l) { return l.authResetSent(); },
     u"If this address is registered, we've sent it a reset link."},
    {"updateRequiredTitle", [](const AppLocalizations& l) { return l.updateRequiredTitle(); }, u"Update required"},
    {"updateRequiredBody", [](const AppLocalizations& l) { return l.updateRequiredBody(); },
     u"The installed version is no longer supported. Please install the new version to continue."},
    {"updateRequiredMinimumVersion",
     [](const AppLocalizations& l) { return l.updateRequiredMinimumVersion(QStringLiteral("2.4.0")); },
     u"Minimum required version: 2.4.0"},
    {"updateRequiredMinimumVersion empty",
     [](const AppLocalizations& l) { return l.updateRequiredMinimumVersion(QString()); },
     u"Minimum required version: "},
    {"updateRequiredInstall", [](const AppLocalizations& l) { return l.updateRequiredInstall(); },
     u"Install the new version"},
    {"dashboardOpenError",
     [](const AppLocalizations& l) { return l.dashboardOpenError(QStringLiteral("No internet connection")); },
     u"Error opening the website: No internet connection"},
    {"aiQuotaExhausted", [](const AppLocalizations& l) { return l.aiQuotaExhausted(); },
     u"You've reached this month's smart-creation allowance. It will renew next month."},
    {"aiQuotaExhaustedRenewsOn",
     [](const AppLocalizations& l) { return l.aiQuotaExhaustedRenewsOn(QStringLiteral("05/03/2026")); },
     u"You've reached this month's smart-creation allowance. It will renew on 05/03/2026."},
    {"screenComingLater", [](const AppLocalizations& l) { return l.screenComingLater(); },
     u"This screen arrives in a later version."},
    {"routerPageNotFound", [](const AppLocalizations& l) { return l.routerPageNotFound(); }, u"Page not found"},
    {"routerNoPageAt", [](const AppLocalizations& l) { return l.routerNoPageAt(QStringLiteral("/nowhere")); },
     u"There is no page at /nowhere"},
};

}  // namespace

class TestAppLocalizations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void localeNameAndLanguage_data() {
        QTest::addColumn<QString>("code");
        // Each code serves both as the row tag and as the data.
        for (const char* code : {"he", "en", "ar"}) QTest::newRow(code) << QString::fromLatin1(code);
    }

    void localeNameAndLanguage() {
        QFETCH(QString, code);
        const AppLocalizations& l10n = catalogue(code);
        QCOMPARE(l10n.localeName(), code);
        // storedName must undo the enumFromName used by catalogue and give back the same code.
        QCOMPARE(storedName(l10n.language()), code);
        // One catalogue object per language for the whole run.
        QCOMPARE(&AppLocalizations::forLanguage(l10n.language()), &l10n);
    }

    void englishWording_data() {
        QTest::addColumn<int>("row");
        // Rows carry only an index into kEnglishRows, and the test reads the getter and the
        // wording from the table itself.
        for (int i = 0; i < int(std::size(kEnglishRows)); ++i) QTest::newRow(kEnglishRows[i].member) << i;
    }

    void englishWording() {
        QFETCH(int, row);
        const EnglishRow& expected = kEnglishRows[row];
        // Only English wording is pinned here; the other languages are covered by the script
        // checks below.
        QCOMPARE(expected.get(AppLocalizations::forLanguage(AppLanguage::en)), QString::fromUtf16(expected.english));
    }

    // Every text exists in every language, and Hebrew and Arabic prose is written in its own script.
    void everyMessageInEveryLanguage_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("script");
        QTest::addColumn<int>("foreign");
        // The foreign column names the script that must not appear: Latin for Hebrew and Arabic,
        // Hebrew for English.
        QTest::newRow("he") << "he" << int(QChar::Script_Hebrew) << int(QChar::Script_Latin);
        QTest::newRow("ar") << "ar" << int(QChar::Script_Arabic) << int(QChar::Script_Latin);
        QTest::newRow("en") << "en" << int(QChar::Script_Latin) << int(QChar::Script_Hebrew);
    }

    void everyMessageInEveryLanguage() {
        QFETCH(QString, code);
        QFETCH(int, script);
        QFETCH(int, foreign);
        const AppLocalizations& l10n = catalogue(code);
        // Walks every id by casting 0 through kMessageCount-1, which relies on MessageId being
        // numbered contiguously from zero.
        for (std::size_t i = 0; i < kMessageCount; ++i) {
            const auto id = static_cast<MessageId>(i);
            // Two arguments are supplied to every message, so no percent sign should be left in
            // any text.
            const QString text = l10n.text(id, {QStringLiteral("1"), QStringLiteral("2")});
            // The failure text gives the id's index and the text, so a failing message can be
            // found in the catalogue.
            const QByteArray where = QByteArray::number(qulonglong(i)) + ": " + text.toUtf8();
            QVERIFY2(!text.trimmed().isEmpty(), where);
            QVERIFY2(!text.contains(u'%'), where);
            // The app title is the product name in Latin letters in every language, the developer tool
            // that resets the database keeps the abbreviation "DB" and the board export the format name "JSON".
            if (id == MessageId::appTitle || !hasLetters(text)) continue;
            // These two texts must end in the kept Latin word, and only the part before it is
            // checked for script.
            if (id == MessageId::devToolResetDb || id == MessageId::cardExportJson) {
                const QString kept = id == MessageId::devToolResetDb ? QStringLiteral(" DB") : QStringLiteral(" JSON");
                QVERIFY2(text.endsWith(kept), where);
                // For example " DB" has size 3, so the last three characters are cut off before
                // letters are counted.
                const QString rest = text.chopped(kept.size());
                QVERIFY2(lettersOf(rest, QChar::Script(script)) > 0, where);
                QVERIFY2(lettersOf(rest, QChar::Script(foreign)) == 0, where);
                continue;
            }
            // The editor's print button and help name the format "PDF", its assistant the abbreviation "AI", in
            // every language.
            if (id == MessageId::bePdfPrint || id == MessageId::beHelpProtected || id == MessageId::beAiAssistant) {
                QString rest = text;
                // The word-boundary pattern removes AI only as a separate word, so Latin letters
                // inside a longer word are still counted. PDF is removed wherever it occurs.
                rest.remove(QStringLiteral("PDF")).remove(QRegularExpression(QStringLiteral("\\bAI\\b")));
                if (code != QStringLiteral("en")) {
                    QVERIFY2(lettersOf(rest, QChar::Script(script)) > 0, where);
                    QVERIFY2(lettersOf(rest, QChar::Script(foreign)) == 0, where);
                    continue;
                }
            }
            // The administrator's row on filling in missing pictures exists in Hebrew and English only (the Arabic
            // interface shows the Hebrew texts) and names the two picture sources by their Latin names; the
            // profile's hint keeps the abbreviation "AI" in Hebrew.
            if (id == MessageId::stFillFromArasaac || id == MessageId::stFillFromArasaacHelp ||
                id == MessageId::stDescriptionHint) {
                // In Arabic the two fill-in rows must equal the Hebrew text exactly, while the
                // description hint still goes through the script checks.
                if (code == QStringLiteral("ar") && id != MessageId::stDescriptionHint) {
                    QVERIFY2(text == catalogue(QStringLiteral("he")).text(id), where);
                    continue;
                }
                QString rest = text;
                // Once the Latin names are removed, what remains must be written in the
                // interface's script.
                rest.remove(QStringLiteral("ARASAAC")).remove(QStringLiteral("Tovaka")).remove(QStringLiteral("AI"));
                QVERIFY2(lettersOf(rest, QChar::Script(script)) > 0, where);
                QVERIFY2(lettersOf(rest, QChar::Script(foreign)) == 0, where);
                continue;
            }
            // The titles of the built-in boards of each language name that language in its own script, in every
            // interface language.
            if (id == MessageId::wsBuiltinEn || id == MessageId::wsBuiltinAr || id == MessageId::wsBuiltinHe) {
                QString rest = text;
                // All three language names are removed in every interface, so a title may quote
                // another language's own name without failing the foreign-script check.
                rest.remove(QStringLiteral("English"))
                    .remove(QStringLiteral("العربية"))
                    .remove(QStringLiteral("עברית"));
                QVERIFY2(lettersOf(rest, QChar::Script(script)) > 0, where);
                QVERIFY2(lettersOf(rest, QChar::Script(foreign)) == 0, where);
                continue;
            }
            // The pack section's title and help exist in Hebrew and English only: the Arabic interface shows
            // the Hebrew texts, word for word.
            if (code == QStringLiteral("ar") && (id == MessageId::homePackTitle || id == MessageId::homePackHelp)) {
                QVERIFY2(text == catalogue(QStringLiteral("he")).text(id), where);
                continue;
            }
            QVERIFY2(lettersOf(text, QChar::Script(script)) > 0, where);
            QVERIFY2(lettersOf(text, QChar::Script(foreign)) == 0, where);
            // Arabic letters are refused in every catalogue except the Arabic one, on top of that
            // row's foreign script.
            QVERIFY2(lettersOf(text, QChar::Script_Arabic) == 0 || script == QChar::Script_Arabic, where);
        }
    }

    void placeholdersTakeTheirValues_data() {
        QTest::addColumn<QString>("code");
        for (const char* code : {"he", "en", "ar"}) QTest::newRow(code) << QString::fromLatin1(code);
    }

    void placeholdersTakeTheirValues() {
        QFETCH(QString, code);
        const AppLocalizations& l10n = catalogue(code);
        // The value itself holds %1 and %2. If the code substituted again after inserting it, the
        // value would be altered or appear twice, and the count would not be 1.
        const QString value = QStringLiteral("<%2 value %1>");
        for (const QString& text : {l10n.updateRequiredMinimumVersion(value), l10n.dashboardOpenError(value),
                                    l10n.routerNoPageAt(value), l10n.aiQuotaExhaustedRenewsOn(value)}) {
            // Inserted once and verbatim: a value is never read as a pattern.
            QCOMPARE(text.count(value), 1);
        }
    }

    void pluralForms_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("message");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        // The order must match PluralMessageId, because the message's int value indexes this array
        // for the row tag. The static_assert checks only the count.
        static constexpr const char* kNames[] = {"sharingPatientCount",  "sharingBoardCount", "homeDeleteBoardsConfirm",
                                                 "homeBoardsDeleted",    "folderBoardCount",  "boardsCopied",
                                                 "multiAddUploadFailed", "multiAddSelected",  "multiAddTilesDontFit"};
        static_assert(std::size(kNames) == kPluralMessageCount);
        // Builds tags such as "en boardsCopied(4)", so each row names its language, message and
        // count.
        const auto row = [](const char* code, PluralMessageId message, int count, const char16_t* expected) {
            QTest::addRow("%s %s(%d)", code, kNames[int(message)], count)
                << QString::fromLatin1(code) << int(message) << count << QString::fromUtf16(expected);
        };
        using enum PluralMessageId;
        row("en", boardsCopied, 1, u"Board copied to your boards");
        row("en", boardsCopied, 4, u"4 boards copied to your boards");
        row("ar", boardsCopied, 2, u"نُسخت لوحتان إلى لوحاتكم");
        row("ar", boardsCopied, 11, u"نُسخت 11 لوحةً إلى لوحاتكم");
        row("en", homeBoardsDeleted, 1, u"Board deleted");
        row("en", homeBoardsDeleted, 3, u"3 boards deleted");
        // English zero takes the digit and the plural form, not the singular.
        row("en", homeBoardsDeleted, 0, u"0 boards deleted");
        row("en", homeBoardsDeleted, 2, u"2 boards deleted");
        row("en", homeDeleteBoardsConfirm, 1, u"Delete one board?");
        row("en", homeDeleteBoardsConfirm, 12, u"Delete 12 boards?");
        row("en", sharingPatientCount, 1, u"one patient");
        row("en", sharingPatientCount, 101, u"101 patients");
        row("en", sharingBoardCount, 1, u"one board");
        row("en", sharingBoardCount, 21, u"21 boards");
        row("en", folderBoardCount, 0, u"0 boards");
        row("en", folderBoardCount, 1, u"1 board");
        row("en", folderBoardCount, 2, u"2 boards");
        row("en", multiAddTilesDontFit, 1, u"1 tile doesn't fit");
        row("en", multiAddTilesDontFit, 5, u"5 tiles don't fit");
        row("ar", multiAddSelected, 3, u"تم اختيار 3 صور");
        row("ar", multiAddSelected, 11, u"تم اختيار 11 صورة");
        row("he", multiAddUploadFailed, 2, u"העלאת 2 תמונות נכשלה");

        // Hebrew one is worded without the digit, while two and zero take the digit.
        row("he", homeBoardsDeleted, 1, u"הלוח נמחק");
        row("he", homeBoardsDeleted, 2, u"נמחקו 2 לוחות");
        row("he", homeBoardsDeleted, 0, u"נמחקו 0 לוחות");
        row("he", homeDeleteBoardsConfirm, 1, u"למחוק לוח אחד?");
        row("he", homeDeleteBoardsConfirm, 7, u"למחוק 7 לוחות?");
        row("he", sharingPatientCount, 1, u"מטופל אחד");
        row("he", sharingPatientCount, 4, u"4 מטופלים");
        row("he", sharingBoardCount, 1, u"לוח אחד");
        row("he", sharingBoardCount, 11, u"11 לוחות");
        row("he", folderBoardCount, 1, u"לוח אחד");
        row("he", folderBoardCount, 2, u"2 לוחות");

        // zero, one, two by exact count; then few (n % 100 in 3..10), many (11..99), other.
        row("ar", homeBoardsDeleted, 0, u"لم تُحذف أي لوحة");
        row("ar", homeBoardsDeleted, 1, u"تم حذف اللوحة");
        row("ar", homeBoardsDeleted, 2, u"تم حذف لوحتين");
        row("ar", homeBoardsDeleted, 3, u"تم حذف 3 لوحات");
        row("ar", homeBoardsDeleted, 10, u"تم حذف 10 لوحات");
        row("ar", homeBoardsDeleted, 11, u"تم حذف 11 لوحة");
        row("ar", homeBoardsDeleted, 99, u"تم حذف 99 لوحة");
        // These rows show that n % 100 decides, not n: 100 gives 0 and 101 gives 1, which fall to
        // other because zero and one match only exact counts. 102 gives 2 and is other for the
        // same reason, 103 gives 3 and is few, and 111 gives 11 and is many.
        row("ar", homeBoardsDeleted, 100, u"تم حذف 100 لوحة");
        row("ar", homeBoardsDeleted, 101, u"تم حذف 101 لوحة");
        row("ar", homeBoardsDeleted, 102, u"تم حذف 102 لوحة");
        row("ar", homeBoardsDeleted, 103, u"تم حذف 103 لوحات");
        row("ar", homeBoardsDeleted, 111, u"تم حذف 111 لوحة");
        row("ar", homeDeleteBoardsConfirm, 0, u"حذف 0 لوحات؟");
        row("ar", homeDeleteBoardsConfirm, 1, u"حذف لوحة واحدة؟");
        row("ar", homeDeleteBoardsConfirm, 2, u"حذف لوحتين؟");
        row("ar", homeDeleteBoardsConfirm, 5, u"حذف 5 لوحات؟");
        row("ar", homeDeleteBoardsConfirm, 20, u"حذف 20 لوحة؟");
        row("ar", homeDeleteBoardsConfirm, 200, u"حذف 200 لوحة؟");
        row("ar", sharingPatientCount, 0, u"لا مرضى");
        row("ar", sharingPatientCount, 1, u"مريض واحد");
        row("ar", sharingPatientCount, 2, u"مريضان");
        row("ar", sharingPatientCount, 3, u"3 مرضى");
        row("ar", sharingPatientCount, 11, u"11 مريضًا");
        row("ar", sharingPatientCount, 100, u"100 مريض");
        row("ar", sharingBoardCount, 0, u"لا لوحات");
        row("ar", sharingBoardCount, 1, u"لوحة واحدة");
        row("ar", sharingBoardCount, 2, u"لوحتان");
        row("ar", sharingBoardCount, 4, u"4 لوحات");
        row("ar", sharingBoardCount, 50, u"50 لوحةً");
        row("ar", sharingBoardCount, 1000, u"1000 لوحة");
        // The folder card words only one and two; every other count is the number and the singular.
        row("ar", folderBoardCount, 0, u"0 لوحة");
        row("ar", folderBoardCount, 1, u"لوحة واحدة");
        row("ar", folderBoardCount, 2, u"لوحتان");
        row("ar", folderBoardCount, 9, u"9 لوحة");
        row("ar", folderBoardCount, 11, u"11 لوحة");
    }

    void pluralForms() {
        QFETCH(QString, code);
        QFETCH(int, message);
        QFETCH(int, count);
        QFETCH(QString, expected);
        // The int column is cast back to the enum, and the whole text is compared, so spacing and
        // diacritics must match exactly.
        QCOMPARE(catalogue(code).plural(static_cast<PluralMessageId>(message), count), expected);
    }

    void pluralMembersChooseTheirMessage() {
        const AppLocalizations& ar = AppLocalizations::forLanguage(AppLanguage::ar);
        // One count per Arabic category: 0 zero, 1 one, 2 two, 7 few, 42 many, and 300 other,
        // since 300 % 100 is 0.
        for (int count : {0, 1, 2, 7, 42, 300}) {
            QCOMPARE(ar.sharingPatientCount(count), ar.plural(PluralMessageId::sharingPatientCount, count));
            QCOMPARE(ar.sharingBoardCount(count), ar.plural(PluralMessageId::sharingBoardCount, count));
            QCOMPARE(ar.homeDeleteBoardsConfirm(count), ar.plural(PluralMessageId::homeDeleteBoardsConfirm, count));
            QCOMPARE(ar.homeBoardsDeleted(count), ar.plural(PluralMessageId::homeBoardsDeleted, count));
        }
    }

    // Counts above two are written in digits in every language and every message.
    void pluralCountsAreWrittenInDigits() {
        // allValues covers every language, so a new language is checked without changing the test.
        for (AppLanguage language : allValues<AppLanguage>()) {
            const AppLocalizations& l10n = AppLocalizations::forLanguage(language);
            for (std::size_t m = 0; m < kPluralMessageCount; ++m) {
                // Counts 3 through 250 cross every category above two, including 103–110 and
                // 111–199, where the n % 100 rule applies again.
                for (int count = 3; count <= 250; ++count) {
                    const QString text = l10n.plural(static_cast<PluralMessageId>(m), count);
                    // This only checks that the digits appear somewhere in the text.
                    QVERIFY2(text.contains(QString::number(count)), qPrintable(text));
                    QVERIFY2(!text.contains(u'%'), qPrintable(text));
                }
            }
        }
    }

    void lookupByLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // iw is the legacy code for Hebrew and must select the Hebrew catalogue.
        QTest::newRow("legacy iw") << "iw"
                                   << "he";
        QTest::newRow("legacy iw_IL") << "iw_IL"
                                      << "he";
        QTest::newRow("he_IL") << "he_IL"
                               << "he";
        QTest::newRow("ar") << "ar"
                            << "ar";
        QTest::newRow("ar_EG") << "ar_EG"
                               << "ar";
        QTest::newRow("en_US") << "en_US"
                               << "en";
        // Only the language part decides; the region and the separator style do not.
        QTest::newRow("en-GB") << "en-GB"
                               << "en";
    }

    void lookupByLocale() {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(lookupAppLocalizations(QLocale(locale)).localeName(), expected);
    }

    void lookupOfUnsupportedLocaleThrowsNamingIt_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("fr") << "fr";
        QTest::newRow("legacy in") << "in";
        QTest::newRow("C") << "C";
    }

    void lookupOfUnsupportedLocaleThrowsNamingIt() {
        QFETCH(QString, locale);
        try {
            lookupAppLocalizations(QLocale(locale));
            // Reached only when no exception was thrown.
            QFAIL("no exception");
        } catch (const std::invalid_argument& error) {
            // The quoted name is QLocale's normalized name, not the input string: "fr" is expected
            // as "fr_FR" in quotes.
            QVERIFY2(QString::fromUtf8(error.what()).contains(QLatin1Char('"') + QLocale(locale).name() + u'"'),
                     error.what());
        }
    }

    void ofTakesTheWidgetsInheritedLocale() {
        QWidget root;
        // The child has no locale of its own, so it follows root's locale, including changes made
        // after the child was created. root owns and deletes the child.
        QWidget* child = new QWidget(&root);
        root.setLocale(QLocale(QStringLiteral("ar")));
        // of reads the locale at call time, so each later change to root is picked up.
        QCOMPARE(AppLocalizations::of(child).language(), AppLanguage::ar);
        root.setLocale(QLocale(QStringLiteral("en_AU")));
        QCOMPARE(AppLocalizations::of(child).language(), AppLanguage::en);
        root.setLocale(QLocale(QStringLiteral("iw")));
        QCOMPARE(AppLocalizations::of(child).language(), AppLanguage::he);
    }

    void ofFallsBackToHebrew() {
        QWidget widget;
        widget.setLocale(QLocale(QStringLiteral("fr")));
        // Where lookupAppLocalizations throws, of returns Hebrew: for an unsupported locale, for
        // the C locale and for a null widget.
        QCOMPARE(AppLocalizations::of(&widget).language(), AppLanguage::he);
        widget.setLocale(QLocale::c());
        QCOMPARE(AppLocalizations::of(&widget).language(), AppLanguage::he);
        QCOMPARE(AppLocalizations::of(nullptr).language(), AppLanguage::he);
    }
};

QTEST_MAIN(TestAppLocalizations)
#include "test_app_localizations.moc"
