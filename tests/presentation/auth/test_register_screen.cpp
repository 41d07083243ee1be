/*
 * Tests the sign-up screen by building a RegisterScreen over an AuthScreenFixture, showing it,
 * typing and clicking as a user would, then checking its widgets, the fixture router's location,
 * the fixture backend's accounts and the API calls it recorded. Replies that arrive later are
 * awaited with QTRY macros under one shared timeout. Several tests go on from sign-up to a
 * LoginScreen built over the same fixture, so the account or the typed address carries over from
 * one screen to the next.
 */
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include "presentation/auth/auth_scaffold.h"
#include "presentation/auth/auth_tab.h"
#include "presentation/auth/email_field.h"
#include "presentation/auth/inline_error_text.h"
#include "presentation/auth/login_screen.h"
#include "presentation/auth/password_field.h"
#include "presentation/auth/primary_button.h"
#include "presentation/auth/register_screen.h"
#include "presentation/widgets/back_intercept.h"
#include "support/auth_screen_fixture.h"

using namespace tovaka;
using tovaka::test::AuthScreenFixture;

namespace {

// Upper bound for QTRY waits on backend replies; QTRY polls, so a passing test returns as soon as
// its condition holds.
constexpr int kReplyTimeoutMs = 10000;

// Clears first so the typed text replaces anything already there, such as an address prefilled by
// the constructor. keyClicks sends key events, so the field reacts as it does to real typing.
void typeInto(QLineEdit* edit, const QString& text) {
    edit->clear();
    QTest::keyClicks(edit, text);
}

// A null widget counts as not shown, because the scaffold returns null for parts the current view
// lacks. isVisible is also false while any ancestor is hidden.
bool shown(const QWidget* widget) { return widget && widget->isVisible(); }

}  // namespace

class TestRegisterScreen : public QObject {
    Q_OBJECT

private slots:
    // Two rows: a prefilled address and the empty string. Either way the field must show the value
    // exactly as given.
    void theFormStartsWithTheAddressOfTheLocation_data() {
        QTest::addColumn<QString>("initial");
        QTest::newRow("with an address") << "new.person@example.org";
        QTest::newRow("without") << "";
    }

    void theFormStartsWithTheAddressOfTheLocation() {
        QFETCH(QString, initial);
        AuthScreenFixture f;
        // The third argument is the starting address. The next lines check the rest of the
        // starting form: an empty password, the length hint, the register tab current, a language
        // picker, no back button and a hidden subtitle.
        auto* screen = new RegisterScreen(f.context, f.auth, initial);
        f.show(screen);

        QCOMPARE(screen->emailField()->text(), initial);
        QCOMPARE(screen->passwordField()->text(), QString());
        QCOMPARE(screen->passwordHint()->text(), QStringLiteral("At least 6 characters"));
        QCOMPARE(screen->submitButton()->text(), QStringLiteral("Sign up"));
        QVERIFY(screen->scaffold()->tabBar()->tabButton(AuthTab::registerAccount)->isCurrent());
        QVERIFY(shown(screen->scaffold()->languagePicker()));
        QVERIFY(!screen->scaffold()->backButton());
        QVERIFY(screen->scaffold()->subtitleLabel()->isHidden());
    }

    // The typed address is stored trimmed and in lower case, and sign-up does not sign in. Instead
    // the verification view replaces the form, and the scaffold swaps its tab bar and language
    // picker for a back button. The new account then signs in through the login screen.
    void signingUpShowsTheVerificationViewAndTheNewAccountCanSignIn() {
        AuthScreenFixture f;
        // Starting at /register makes the later move to /login visible in locationText.
        f.router.go("/register");
        auto* screen = new RegisterScreen(f.context, f.auth);
        f.show(screen);

        typeInto(screen->emailField()->input(), "  Bob@Example.ORG ");
        typeInto(screen->passwordField()->input(), "secret-2");
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(screen->isVerificationSent(), kReplyTimeoutMs);
        QVERIFY(f.backend.account("bob@example.org"));
        // No session yet: the account still has to be verified and signed in.
        QVERIFY(!f.auth.session());
        QVERIFY(!shown(screen->formView()));
        QVERIFY(shown(screen->verificationView()));
        QCOMPARE(screen->scaffold()->titleLabel()->text(), QStringLiteral("Check your inbox"));
        QCOMPARE(screen->scaffold()->subtitleLabel()->text(), QStringLiteral("We've sent you a verification email"));
        QCOMPARE(screen->verificationText()->text(),
                 QStringLiteral("We've sent you an email with a verification link. Tap the link to activate your "
                                "account, then sign in to the app."));
        QVERIFY(!screen->scaffold()->tabBar());
        QVERIFY(!screen->scaffold()->languagePicker());
        QVERIFY(shown(screen->scaffold()->backButton()));
        QCOMPARE(screen->verificationSignInButton()->text(), QStringLiteral("Sign in"));

        QTest::mouseClick(screen->verificationSignInButton(), Qt::LeftButton);
        QCOMPARE(f.router.locationText(), QStringLiteral("/login"));

        // A fresh LoginScreen over the same fixture, so it reaches the backend that now holds
        // bob's account.
        auto* login = new LoginScreen(f.context, f.auth);
        f.show(login);
        typeInto(login->emailField()->input(), "bob@example.org");
        typeInto(login->passwordField()->input(), "secret-2");
        QTest::mouseClick(login->submitButton(), Qt::LeftButton);
        // A successful sign-in routes to "/" once the reply arrives.
        QTRY_COMPARE_WITH_TIMEOUT(f.router.locationText(), QStringLiteral("/"), kReplyTimeoutMs);
        QCOMPARE(f.auth.session()->email(), QStringLiteral("bob@example.org"));
    }

    // Each row is refused differently: the already-registered row has a leading blank and upper
    // case, the offline row uses an offline fixture, and the rejected row has an address with no
    // domain. Each expects its own message on the error line.
    void refusedSignUpsStayOnTheForm_data() {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("message");
        QTest::newRow("already registered") << false << " ANN@example.org"
                                            << "This email is already registered.";
        QTest::newRow("offline") << true << "bob@example.org"
                                 << "No internet connection. Please try again.";
        QTest::newRow("rejected address") << false << "bob@"
                                          << "An error occurred. Please try again.";
    }

    void refusedSignUpsStayOnTheForm() {
        QFETCH(bool, offline);
        QFETCH(QString, email);
        QFETCH(QString, message);
        // The constructor flag puts the fixture offline.
        AuthScreenFixture f(offline);
        f.router.go("/register");
        auto* screen = new RegisterScreen(f.context, f.auth);
        f.show(screen);

        typeInto(screen->emailField()->input(), email);
        typeInto(screen->passwordField()->input(), "secret-2");
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);

        // Busy ends when the reply, or the failure, has been handled. Only then are the error line
        // and the form state final.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isBusy(), kReplyTimeoutMs);
        QCOMPARE(screen->errorLine()->text(), message);
        QVERIFY(shown(screen->errorLine()));
        QVERIFY(shown(screen->formView()));
        QVERIFY(!screen->isVerificationSent());
        QCOMPARE(screen->emailField()->text(), email);
        QCOMPARE(f.router.locationText(), QStringLiteral("/register"));
    }

    // Five characters is one short of the minimum of six. The address is prefilled, so only the
    // password can fail. The field shows an error, the screen is never busy and no API call is
    // made.
    void aShortPasswordSendsNothing() {
        AuthScreenFixture f;
        auto* screen = new RegisterScreen(f.context, f.auth, "bob@example.org");
        f.show(screen);

        typeInto(screen->passwordField()->input(), "12345");
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);

        QCOMPARE(screen->passwordField()->errorText(), std::optional<QString>("At least 6 characters"));
        QVERIFY(!screen->isBusy());
        QCOMPARE(f.apiCalls(), QStringList());
    }

    // A password too short shows its message once, in place of the hint that says the same, and the message and
    // the red frame go as soon as the password is long enough.
    void aShortPasswordsMessageShowsOnceAndGoesWhenItIsLongEnough() {
        AuthScreenFixture f;
        auto* screen = new RegisterScreen(f.context, f.auth, "bob@example.org");
        f.show(screen);
        const QString message = QStringLiteral("At least 6 characters");
        // Counts every visible child label whose text equals the message. A hint and an error both
        // showing the same text would make 2.
        const auto showing = [screen, &message] {
            int count = 0;
            for (const QLabel* label : screen->findChildren<QLabel*>())
                count += label->isVisible() && label->text() == message ? 1 : 0;
            return count;
        };
        QCOMPARE(showing(), 1);  // the hint

        typeInto(screen->passwordField()->input(), "12345");
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        QCOMPARE(screen->passwordField()->errorText(), std::optional<QString>(message));
        // Still 1 after the failed submit, because the error label takes the place of the hint,
        // which is now hidden.
        QCOMPARE(showing(), 1);
        QVERIFY(!screen->passwordHint()->isVisible());
        // The dynamic "error" property on the input is what the red frame depends on.
        QVERIFY(screen->passwordField()->input()->property("error").toBool());

        // keyClicks appends without clearing: "12345" plus "6789" is 9 characters, as the next
        // check confirms.
        QTest::keyClicks(screen->passwordField()->input(), "6789");
        QCOMPARE(screen->passwordField()->text().size(), 9);
        // The error clears while typing, with no second submit.
        QCOMPARE(screen->passwordField()->errorText(), std::nullopt);
        QVERIFY(!screen->passwordField()->input()->property("error").toBool());
        // The field's own error label, found by its object name, is hidden again and the hint
        // returns.
        QVERIFY(!screen->passwordField()->findChild<QLabel*>("authFieldError")->isVisible());
        QVERIFY(screen->passwordHint()->isVisible());
        QCOMPARE(showing(), 1);
        QCOMPARE(f.apiCalls(), QStringList());
    }

    // The address typed into sign-up is in the sign-in form that the back key, the sign-in tab or the
    // verification view's button leads to; and the other way round.
    void theTypedAddressGoesAlongToSignIn_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("back key") << "back key";
        QTest::newRow("sign-in tab") << "tab";
    }

    void theTypedAddressGoesAlongToSignIn() {
        QFETCH(QString, way);
        AuthScreenFixture f;
        f.router.go("/register");
        auto* screen = new RegisterScreen(f.context, f.auth);
        f.show(screen);
        typeInto(screen->emailField()->input(), "bob@example.org");
        // The tab button and the Escape key sent to the scaffold are the two routes to sign-in
        // checked here.
        if (way == QLatin1String("tab"))
            QTest::mouseClick(screen->scaffold()->tabBar()->tabButton(AuthTab::login), Qt::LeftButton);
        else
            QTest::keyClick(screen->scaffold(), Qt::Key_Escape);
        // Only the prefix is compared, so the location may carry more after /login.
        QVERIFY(f.router.locationText().startsWith(QStringLiteral("/login")));

        auto* login = new LoginScreen(f.context, f.auth);
        f.show(login);
        // The new login screen was given no address, yet it shows the one typed on the sign-up
        // form.
        QCOMPARE(login->emailField()->text(), QStringLiteral("bob@example.org"));

        // Changed there, it comes back to sign-up by its tab.
        typeInto(login->emailField()->input(), "carol@example.org");
        QTest::mouseClick(login->scaffold()->tabBar()->tabButton(AuthTab::registerAccount), Qt::LeftButton);
        // The two-argument constructor does not start blank here: it shows the address just typed
        // on the login screen.
        auto* again = new RegisterScreen(f.context, f.auth);
        f.show(again);
        QCOMPARE(again->emailField()->text(), QStringLiteral("carol@example.org"));
    }

    // The back key is tried from the form and from the verification view.
    void theBackKeyLeadsToSignIn_data() {
        QTest::addColumn<bool>("verificationView");
        QTest::newRow("form") << false;
        QTest::newRow("verification view") << true;
    }

    void theBackKeyLeadsToSignIn() {
        QFETCH(bool, verificationView);
        AuthScreenFixture f;
        f.router.go("/register");
        auto* screen = new RegisterScreen(f.context, f.auth);
        f.show(screen);
        // The verification view is reached by a real sign-up, as in the flow test above.
        if (verificationView) {
            typeInto(screen->emailField()->input(), "bob@example.org");
            typeInto(screen->passwordField()->input(), "secret-2");
            QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(screen->isVerificationSent(), kReplyTimeoutMs);
        }

        QTest::keyClick(screen->scaffold(), Qt::Key_Escape);

        QCOMPARE(f.router.locationText(), QStringLiteral("/login"));
        // Back just navigates, with no exit dialog. The update-required screen, by contrast, asks
        // before leaving.
        QVERIFY(!screen->scaffold()->backIntercept()->exitDialog());
    }
};

QTEST_MAIN(TestRegisterScreen)
#include "test_register_screen.moc"
