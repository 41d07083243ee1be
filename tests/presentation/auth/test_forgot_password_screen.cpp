/*
 * Widget tests for ForgotPasswordScreen. Each test routes to /forgot-password, shows a fresh
 * screen through the fixture, drives it with simulated keys and clicks, then reads its widgets
 * together with the fixture's router, backend and API call list. They check the heading without
 * tabs or a language picker, the single sent view shown for any backend answer, the form kept with
 * a message when offline, a local refusal of an address without @, and the way back to /login.
 */
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include "presentation/auth/auth_scaffold.h"
#include "presentation/auth/email_field.h"
#include "presentation/auth/forgot_password_screen.h"
#include "presentation/auth/inline_error_text.h"
#include "presentation/auth/primary_button.h"
#include "support/auth_screen_fixture.h"

using namespace tovaka;
using tovaka::test::AuthScreenFixture;

namespace {

// Upper bound for the QTRY waits on backend replies; each wait returns as soon as its condition
// holds.
constexpr int kReplyTimeoutMs = 10000;

// Null-safe, so widgets the scaffold may not create can be checked without a crash.
bool shown(const QWidget* widget) { return widget && widget->isVisible(); }

ForgotPasswordScreen* openScreen(AuthScreenFixture& f) {
    // The router starts here, so the navigation checks below see a change to /login.
    f.router.go("/forgot-password");
    auto* screen = new ForgotPasswordScreen(f.context, f.client);
    f.show(screen);
    return screen;
}

void submitAddress(ForgotPasswordScreen* screen, const QString& email) {
    // Cleared first because keyClicks appends to whatever the input holds.
    screen->emailField()->input()->clear();
    QTest::keyClicks(screen->emailField()->input(), email);
    QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
}

}  // namespace

class TestForgotPasswordScreen : public QObject {
    Q_OBJECT

private slots:
    void theScreenHasItsOwnHeadingAndNoTabs() {
        AuthScreenFixture f;
        auto* screen = openScreen(f);

        QCOMPARE(screen->scaffold()->titleLabel()->text(), QStringLiteral("Password recovery"));
        QCOMPARE(screen->scaffold()->subtitleLabel()->text(),
                 QStringLiteral("Enter your email address and we'll send you a password-reset link."));
        QCOMPARE(screen->submitButton()->text(), QStringLiteral("Send reset link"));
        QVERIFY(!screen->scaffold()->tabBar());
        QVERIFY(!screen->scaffold()->languagePicker());
        QVERIFY(shown(screen->scaffold()->backButton()));
    }

    // Whatever the backend answers (short of no answer at all), the user sees the same view.
    void everyAnswerShowsTheSameSentView_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("recorded");  // the address the backend accepted, if any
        // Spaces and capitals are typed; the backend records the trimmed, lowercased address.
        QTest::newRow("known address") << " Ann@Example.org "
                                       << "ann@example.org";
        QTest::newRow("unknown address") << "nobody@example.org"
                                         << "nobody@example.org";
        // This address contains @, so it passes the screen's check, but the backend refuses it and
        // records nothing; the screen still shows the sent view.
        QTest::newRow("address the backend refuses") << "nobody@"
                                                     << "";
    }

    void everyAnswerShowsTheSameSentView() {
        QFETCH(QString, typed);
        QFETCH(QString, recorded);
        AuthScreenFixture f;
        auto* screen = openScreen(f);

        submitAddress(screen, typed);

        // isSent turns true only after the reply, so the test waits up to the timeout.
        QTRY_VERIFY_WITH_TIMEOUT(screen->isSent(), kReplyTimeoutMs);
        QCOMPARE(f.apiCalls(), QStringList{"POST /auth/forgot-password"});
        // An empty recorded column means the backend must have stored no reset request.
        QCOMPARE(f.backend.passwordResetRequests(), recorded.isEmpty() ? QStringList() : QStringList{recorded});
        QVERIFY(!shown(screen->formView()));
        QVERIFY(shown(screen->sentView()));
        QCOMPARE(screen->sentText()->text(),
                 QStringLiteral("If this address is registered, we've sent it a reset link."));
        QCOMPARE(screen->signInButton()->text(), QStringLiteral("Sign in"));

        QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
        QCOMPARE(f.router.locationText(), QStringLiteral("/login"));
    }

    void withoutNetworkTheFormStaysWithAMessage() {
        // Offline fixture: the request fails, and the screen leaves the busy state without
        // reaching the sent view.
        AuthScreenFixture f(true);
        auto* screen = openScreen(f);

        submitAddress(screen, "ann@example.org");

        QTRY_VERIFY_WITH_TIMEOUT(!screen->isBusy(), kReplyTimeoutMs);
        QVERIFY(!screen->isSent());
        QVERIFY(shown(screen->formView()));
        QCOMPARE(screen->errorLine()->text(), QStringLiteral("No internet connection. Please try again."));
        // The typed address stays in the field for a retry.
        QCOMPARE(screen->emailField()->text(), QStringLiteral("ann@example.org"));
    }

    void anAddressWithoutAtSignSendsNothing() {
        AuthScreenFixture f;
        auto* screen = openScreen(f);

        submitAddress(screen, "ann.example.org");

        // Refused locally: the screen never turns busy and makes no API call.
        QCOMPARE(screen->emailField()->errorText(), std::optional<QString>("Invalid email address"));
        QVERIFY(!screen->isBusy());
        QCOMPARE(f.apiCalls(), QStringList());
    }

    void backLeadsToSignIn_data() {
        QTest::addColumn<bool>("backKey");
        QTest::newRow("back arrow") << false;
        QTest::newRow("back key") << true;
    }

    void backLeadsToSignIn() {
        QFETCH(bool, backKey);
        AuthScreenFixture f;
        auto* screen = openScreen(f);

        if (backKey) {
            // Escape pressed in the email input must lead back the same way the arrow does.
            QTest::keyClick(screen->emailField()->input(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(screen->scaffold()->backButton(), Qt::LeftButton);
        }

        QCOMPARE(f.router.locationText(), QStringLiteral("/login"));
    }
};

QTEST_MAIN(TestForgotPasswordScreen)
#include "test_forgot_password_screen.moc"
