/*
 * Checks how backend sign-in errors become text for the user. authBackendError first matches the
 * server's message exactly against known texts and otherwise falls back on the HTTP status;
 * isAuthUserNotFound recognizes the unknown-account message. Each row gives the expected message
 * id and its English wording. The test compares the English result, then checks that every
 * language returns its own catalogue's text for that id.
 */
#include <QtTest>

#include "core/localization/app_localizations.h"
#include "core/localization/auth_l10n.h"

using namespace tovaka;

class TestAuthL10n : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backendErrorTexts_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("expectedId");
        QTest::addColumn<QString>("english");
        const QString unknownEmail =
            QString::fromUtf16(u"There's no account with this email address \u2014 want to sign up?");
        const QString incorrect = QStringLiteral("Incorrect sign-in details");
        const QString notVerified =
            QStringLiteral("Your email hasn't been verified. Check your inbox and tap the link.");
        const QString registered = QStringLiteral("This email is already registered.");
        const QString general = QStringLiteral("An error occurred. Please try again.");
        // The message arrives as a Latin-1 C string, and the id travels through the row as an int.
        const auto row = [](const char* name, const char* message, int status, MessageId id, const QString& english) {
            QTest::newRow(name) << QString::fromLatin1(message) << status << int(id) << english;
        };
        row("unknown account", "No account found for this email", 404, MessageId::authUnknownEmail, unknownEmail);
        row("wrong password", "Incorrect email or password", 401, MessageId::authIncorrectCredentials, incorrect);
        row("not verified, 403", "Email not verified", 403, MessageId::authEmailNotVerified, notVerified);
        row("already registered", "Email already registered", 409, MessageId::authEmailAlreadyRegistered, registered);
        // A recognized message decides the text even when the status points elsewhere.
        row("known message beats status", "Email already registered", 500, MessageId::authEmailAlreadyRegistered,
            registered);
        // An unknown message with 401 or 403 reads as wrong credentials, while any other status
        // gives the general error.
        row("other message, 401", "Token expired", 401, MessageId::authIncorrectCredentials, incorrect);
        row("other message, 403", "Forbidden", 403, MessageId::authIncorrectCredentials, incorrect);
        row("other message, 500", "Internal error", 500, MessageId::commonErrorTryAgain, general);
        row("empty message, 400", "", 400, MessageId::commonErrorTryAgain, general);
        // Matching is exact and case-sensitive, so different capitals or a trailing blank drop to
        // the status rule.
        row("case differs", "email not verified", 500, MessageId::commonErrorTryAgain, general);
        row("trailing blank, 401", "Email not verified ", 401, MessageId::authIncorrectCredentials, incorrect);
    }

    void backendErrorTexts() {
        QFETCH(QString, message);
        QFETCH(int, status);
        QFETCH(int, expectedId);
        QFETCH(QString, english);
        QCOMPARE(authBackendError(AppLocalizations::forLanguage(AppLanguage::en), message, status), english);
        // Every language must give its own text for the same id, so the mapping itself does not
        // depend on the language.
        for (AppLanguage language : allValues<AppLanguage>()) {
            const AppLocalizations& l10n = AppLocalizations::forLanguage(language);
            QCOMPARE(authBackendError(l10n, message, status), l10n.text(static_cast<MessageId>(expectedId)));
        }
    }

    void userNotFound_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("expected");
        QTest::newRow("exact") << "No account found for this email" << true;
        QTest::newRow("lower case") << "no account found for this email" << false;
        // Only an exact match counts, so even a trailing period fails.
        QTest::newRow("with period") << "No account found for this email." << false;
        QTest::newRow("other") << "Incorrect email or password" << false;
        QTest::newRow("empty") << "" << false;
    }

    void userNotFound() {
        QFETCH(QString, message);
        QFETCH(bool, expected);
        QCOMPARE(isAuthUserNotFound(message), expected);
    }
};

QTEST_MAIN(TestAuthL10n)
#include "test_auth_l10n.moc"
