/*
 * Widget tests for LoginScreen, driven through an AuthScreenFixture that supplies the router, the
 * auth service, a fake backend and the localization context. Each test shows a screen, types into
 * its email and password fields, and presses submit or a navigation button. It then waits with
 * QTRY macros for the backend reply and checks the router location, the session, the error line
 * and the fields. Tests that need a login request still in flight (a second press, a deleted
 * screen) keep the reply pending with holdReplies and let it go with releaseHeldReplies. Language
 * switches go through the fixture to check retranslation and layout direction.
 */
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "core/localization/app_localizations.h"
#include "core/localization/brand.h"
#include "presentation/auth/auth_scaffold.h"
#include "presentation/auth/auth_tab.h"
#include "presentation/auth/email_field.h"
#include "presentation/auth/inline_error_text.h"
#include "presentation/auth/login_screen.h"
#include "presentation/auth/password_field.h"
#include "presentation/auth/primary_button.h"
#include "presentation/auth/register_screen.h"
#include "support/auth_screen_fixture.h"
#include "support/await_task.h"

using namespace tovaka;
using tovaka::test::AuthScreenFixture;
using tovaka::test::awaitTask;

namespace {

// Upper bound for waits on backend replies; the QTRY loops stop early once their condition holds.
constexpr int kReplyTimeoutMs = 10000;

void typeInto(QLineEdit* edit, const QString& text) {
    // Cleared first because keyClicks appends to the current text.
    edit->clear();
    QTest::keyClicks(edit, text);
}

void fillIn(LoginScreen* screen, const QString& email, const QString& password) {
    typeInto(screen->emailField()->input(), email);
    typeInto(screen->passwordField()->input(), password);
}

// Null-safe, so a widget the screen did not create reads as not shown.
bool shown(const QWidget* widget) { return widget && widget->isVisible(); }

// The session of the last start had run out: bootstrap signs out and raises the expired flag.
void expireStoredSession(AuthScreenFixture& f) {
    // The negative lifetime gives a token that has already expired by the time bootstrap reads it.
    const QString jwt = f.backend.issueToken(AuthScreenFixture::email(), -3600);
    const AuthSession stale(jwt, AuthScreenFixture::email(), QStringLiteral("user-1"), QStringLiteral("USER"));
    // Stored as JSON under AuthService::kSessionKey in the fixture's secure store, where bootstrap
    // looks for a saved session.
    f.secureStore.values.insert(AuthService::kSessionKey, QString::fromStdString(stale.toJson().dump()));
    awaitTask(f.auth.bootstrap());
}

}  // namespace

class TestLoginScreen : public QObject {
    Q_OBJECT

private slots:
    void signingInWithTheRightPasswordOpensTheStart() {
        AuthScreenFixture f;
        f.router.go("/login");
        auto* screen = new LoginScreen(f.context, f.auth);
        f.show(screen);

        // Spaces and mixed case are typed on purpose; the session and the request body must carry
        // the trimmed, lowercased address.
        fillIn(screen, "  Ann@Example.ORG ", AuthScreenFixture::password());
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);

        // The start location / is reached only after the reply, so the wait covers the round trip.
        QTRY_COMPARE_WITH_TIMEOUT(f.router.locationText(), QStringLiteral("/"), kReplyTimeoutMs);
        QVERIFY(f.auth.session());
        QCOMPARE(f.auth.session()->email(), AuthScreenFixture::email());
        // The body is form-encoded, so @ is sent as %40, and the username field comes first.
        QVERIFY(f.backend.server().requests().first().body.startsWith("username=ann%40example.org&"));
        QVERIFY(!screen->isBusy());
    }

    void refusedSignInsShowOneMessageAndKeepTheInput_data() {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // Each row is one kind of refusal; the offline row uses correct credentials, so only the
        // network can fail.
        QTest::newRow("wrong password") << false << AuthScreenFixture::email() << "wrong-password"
                                        << "Incorrect sign-in details";
        QTest::newRow("not verified") << false << "new@example.org"
                                      << "secret-2"
                                      << "Your email hasn't been verified. Check your inbox and tap the link.";
        QTest::newRow("offline") << true << AuthScreenFixture::email() << AuthScreenFixture::password()
                                 << "No internet connection. Please try again.";
    }

    void refusedSignInsShowOneMessageAndKeepTheInput() {
        QFETCH(bool, offline);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, message);
        AuthScreenFixture f(offline);
        // Added in every row, but only the not-verified row signs in with this unverified account.
        f.backend.addAccount("new@example.org", "secret-2", "USER", false);
        f.router.go("/login");
        auto* screen = new LoginScreen(f.context, f.auth);
        f.show(screen);

        fillIn(screen, email, password);
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(!screen->isBusy(), kReplyTimeoutMs);
        QCOMPARE(screen->errorLine()->text(), message);
        QVERIFY(shown(screen->errorLine()));
        // Refusals use the error line, never the unknown-email notice.
        QVERIFY(!shown(screen->unknownEmailNotice()));
        QCOMPARE(f.router.locationText(), QStringLiteral("/login"));
        // Both fields keep exactly what was typed, and submit stays enabled, so the user can
        // correct the input and retry.
        QCOMPARE(screen->emailField()->text(), email);
        QCOMPARE(screen->passwordField()->text(), password);
        QVERIFY(screen->submitButton()->isEnabled());
        QVERIFY(!f.auth.session());
    }

    void anUnknownEmailOffersToSignUpWithIt() {
        AuthScreenFixture f;
        f.router.go("/login");
        auto* screen = new LoginScreen(f.context, f.auth);
        f.show(screen);

        // Mixed case, a plus tag and surrounding spaces; the sign-up link must carry the trimmed,
        // lowercased form.
        fillIn(screen, "  New.Person+aac@Example.org ", "secret-9");
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(shown(screen->unknownEmailNotice()), kReplyTimeoutMs);
        QVERIFY(!shown(screen->errorLine()));
        auto* noticeText = screen->unknownEmailNotice()->findChild<QLabel*>("unknownEmailText");
        QCOMPARE(noticeText->text(), QStringLiteral("There's no account with this email address — want to sign up?"));
        QCOMPARE(screen->unknownEmailSignUpButton()->text(), QStringLiteral("Sign up"));

        QTest::mouseClick(screen->unknownEmailSignUpButton(), Qt::LeftButton);

        // The address is percent-encoded in the query: + becomes %2B and @ becomes %40.
        QCOMPARE(f.router.locationText(), QStringLiteral("/register?email=new.person%2Baac%40example.org"));
        // The sign-up screen of that location starts with the address filled in.
        const QString prefill = f.router.location().queryValue("email").value_or(QString());
        RegisterScreen signUp(f.context, f.auth, prefill);
        QCOMPARE(signUp.emailField()->text(), QStringLiteral("new.person+aac@example.org"));
    }

    void invalidInputIsRefusedBeforeAnyRequest_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("passwordError");
        // An empty expected error means that field must have no error at all.
        QTest::newRow("no at sign") << "ann.example.org"
                                    << "secret-1"
                                    << "Invalid email address"
                                    << "";
        QTest::newRow("no email") << ""
                                  << "secret-1"
                                  << "Email is required"
                                  << "";
        QTest::newRow("five characters") << "ann@example.org"
                                         << "12345"
                                         << ""
                                         << "At least 6 characters";
        // Both fields fail at once; a non-empty email without @ gets the invalid message rather
        // than the required one.
        QTest::newRow("both") << "ann"
                              << ""
                              << "Invalid email address"
                              << "At least 6 characters";
    }

    void invalidInputIsRefusedBeforeAnyRequest() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailError);
        QFETCH(QString, passwordError);
        AuthScreenFixture f;
        auto* screen = new LoginScreen(f.context, f.auth);
        f.show(screen);

        fillIn(screen, email, password);
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        // Return in the password field is a second way to submit; neither way may send a request.
        QTest::keyClick(screen->passwordField()->input(), Qt::Key_Return);

        // value_or turns no error into an empty string, which is how the data rows write it.
        QCOMPARE(screen->emailField()->errorText().value_or(QString()), emailError);
        QCOMPARE(screen->passwordField()->errorText().value_or(QString()), passwordError);
        QVERIFY(!screen->isBusy());
        QCOMPARE(f.apiCalls(), QStringList());
    }

    void theExpiredSessionNoteShowsOnceAndASubmitHidesIt() {
        AuthScreenFixture f;
        expireStoredSession(f);
        QVERIFY(f.auth.sessionExpired());

        auto* first = new LoginScreen(f.context, f.auth);
        f.show(first);
        // The first screen shows the expired note and clears the service flag, so the note appears
        // only once.
        QCOMPARE(first->errorLine()->text(), QStringLiteral("Your session expired — please sign in again"));
        QVERIFY(shown(first->errorLine()));
        QVERIFY(!f.auth.sessionExpired());

        // A screen built after the flag is cleared keeps its error line hidden.
        LoginScreen second(f.context, f.auth);
        QVERIFY(second.errorLine()->isHidden());

        // Holds the login reply so the busy state can be checked before any answer arrives.
        f.backend.holdReplies("/auth/login");
        fillIn(first, AuthScreenFixture::email(), "wrong-password");
        QTest::mouseClick(first->submitButton(), Qt::LeftButton);
        QVERIFY(first->isBusy());
        // Submitting hides the note at once, before the reply.
        QVERIFY(first->errorLine()->isHidden());
        // Waits until the request reaches the server and its reply is held, so the release below
        // applies to this request.
        QVERIFY(f.backend.server().waitForRequests(1));
        QTRY_COMPARE_WITH_TIMEOUT(f.backend.heldReplyCount(), 1, kReplyTimeoutMs);
        f.backend.releaseHeldReplies();
        QTRY_VERIFY_WITH_TIMEOUT(!first->isBusy(), kReplyTimeoutMs);
        // Once released, the reply for the wrong password replaces the note with the sign-in
        // error.
        QCOMPARE(first->errorLine()->text(), QStringLiteral("Incorrect sign-in details"));
    }

    void aBusySignInIgnoresFurtherPresses() {
        AuthScreenFixture f;
        f.router.go("/login");
        f.backend.holdReplies("/auth/login");
        auto* screen = new LoginScreen(f.context, f.auth);
        f.show(screen);
        fillIn(screen, AuthScreenFixture::email(), AuthScreenFixture::password());

        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        // While busy the button is disabled, so the second click below has no effect.
        QVERIFY(screen->submitButton()->isBusy());
        QVERIFY(!screen->submitButton()->isEnabled());
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        // Return in the password field is ignored while busy as well.
        QTest::keyClick(screen->passwordField()->input(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(f.backend.heldReplyCount(), 1, kReplyTimeoutMs);

        f.backend.releaseHeldReplies();
        QTRY_COMPARE_WITH_TIMEOUT(f.router.locationText(), QStringLiteral("/"), kReplyTimeoutMs);
        // Three submit attempts produce exactly one login request.
        QCOMPARE(f.apiCalls().count("POST /auth/login"), 1);
    }

    void aClosedScreenIsLeftAloneWhenTheAnswerArrives() {
        AuthScreenFixture f;
        f.router.go("/login");
        f.backend.holdReplies("/auth/login");
        // A QPointer so the screen can be deleted through the same handle it was shown with.
        QPointer<LoginScreen> screen = new LoginScreen(f.context, f.auth);
        f.show(screen);
        fillIn(screen, AuthScreenFixture::email(), AuthScreenFixture::password());
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(f.backend.heldReplyCount(), 1, kReplyTimeoutMs);

        // The screen is gone and the user has moved to another route before the reply arrives.
        delete screen.data();
        f.router.go("/forgot-password");
        f.backend.releaseHeldReplies();

        // The auth service still completes the sign-in and keeps the session.
        QTRY_VERIFY_WITH_TIMEOUT(f.auth.session().has_value(), kReplyTimeoutMs);
        // With the screen gone nothing navigates, so the location stays where the user went.
        QCOMPARE(f.router.locationText(), QStringLiteral("/forgot-password"));
    }

    void theTabsAndTheResetLinkNavigate_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("location");
        // Object names of buttons found with findChild; pressing the current tab still sets
        // /login.
        QTest::newRow("current tab") << "authTabLogin"
                                     << "/login";
        QTest::newRow("sign-up tab") << "authTabRegister"
                                     << "/register";
        QTest::newRow("forgot password") << "loginForgotPassword"
                                         << "/forgot-password";
    }

    void theTabsAndTheResetLinkNavigate() {
        QFETCH(QString, button);
        QFETCH(QString, location);
        AuthScreenFixture f;
        f.router.go("/login");
        auto* screen = new LoginScreen(f.context, f.auth);
        f.show(screen);
        // The typed email does not travel into the target location, which must match exactly.
        typeInto(screen->emailField()->input(), "typed@example.org");

        QTest::mouseClick(screen->findChild<QAbstractButton*>(button), Qt::LeftButton);

        QCOMPARE(f.router.locationText(), location);
    }

    void aLanguageChangeRetranslatesAndKeepsTheInput() {
        AuthScreenFixture f;
        auto* screen = new LoginScreen(f.context, f.auth);
        f.show(screen);
        fillIn(screen, "typed@example.org", "123");
        // The short password leaves a field error in place before the switch, so the test can
        // check that live errors are retranslated.
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        QCOMPARE(screen->passwordField()->errorText(), std::optional<QString>("At least 6 characters"));
        QCOMPARE(screen->scaffold()->titleLabel()->text(), QStringLiteral("Tovaka"));
        QCOMPARE(screen->scaffold()->subtitleLabel()->text(), QStringLiteral("Welcome to Tovaka"));

        // Expected Arabic strings come from AppLocalizations and brandName instead of literals.
        const AppLocalizations& ar = AppLocalizations::forLanguage(AppLanguage::ar);
        // The open screen is retranslated in place; the same widgets are read afterwards.
        f.setLanguage(AppLanguage::ar);

        QCOMPARE(screen->scaffold()->titleLabel()->text(), brandName(AppLanguage::ar));
        QCOMPARE(screen->scaffold()->subtitleLabel()->text(), ar.authWelcomeSubtitle());
        QCOMPARE(screen->submitButton()->text(), ar.authSignIn());
        QCOMPARE(screen->forgotPasswordButton()->text(), ar.authForgotPassword());
        // The field error shown is retranslated too, not left in English.
        QCOMPARE(screen->passwordField()->errorText(), std::optional<QString>(ar.authPasswordMinLength()));
        QCOMPARE(screen->scaffold()->tabBar()->tabButton(AuthTab::registerAccount)->text(), ar.authSignUp());
        QCOMPARE(screen->emailField()->text(), QStringLiteral("typed@example.org"));
        QCOMPARE(screen->passwordField()->text(), QStringLiteral("123"));
        // The screen turns right-to-left while the email input stays left-to-right.
        QVERIFY(screen->isRightToLeft());
        QCOMPARE(screen->emailField()->input()->layoutDirection(), Qt::LeftToRight);

        // Switching back restores the English text and left-to-right layout and keeps the typed
        // email.
        f.setLanguage(AppLanguage::en);

        QCOMPARE(screen->scaffold()->subtitleLabel()->text(), QStringLiteral("Welcome to Tovaka"));
        QCOMPARE(screen->submitButton()->text(), QStringLiteral("Sign in"));
        QCOMPARE(screen->emailField()->text(), QStringLiteral("typed@example.org"));
        QVERIFY(!screen->isRightToLeft());
    }
};

QTEST_MAIN(TestLoginScreen)
#include "test_login_screen.moc"
