/*
 * Drives the whole application through AppHarness, which builds the providers over a fake backend,
 * fake speech, a controllable clock and a settable device locale. Most tests construct TovakaApp
 * with the real screen factory, show it, and then wait with QTRY on the router's location, often
 * up to 20 seconds, because start-up runs through the splash screen asynchronously. They cover
 * start-up routing, sign-up and sign-in, expired and lost sessions, the update-required route,
 * language switching with its input-blocking cover, speech-failure notices, first-window fitting
 * and the foreground sync throttle. Tasks are resolved with awaitTask, which returns their
 * results.
 */
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include "app.h"
#include "app_window_fit.h"
#include "core/fonts/bundled_fonts.h"
#include "core/localization/app_localizations.h"
#include "data/database/app_database.h"
#include "data/providers/tts_service.h"
#include "data/providers/user_settings_state.h"
#include "data/services/auth_service.h"
#include "domain/repositories/user_settings_repository.h"
#include "presentation/auth/email_field.h"
#include "presentation/auth/inline_error_text.h"
#include "presentation/auth/login_screen.h"
#include "presentation/auth/password_field.h"
#include "presentation/auth/primary_button.h"
#include "presentation/auth/register_screen.h"
#include "presentation/auth/update_required_screen.h"
#include "presentation/navigation/app_lifecycle_sync_host.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/language_cover.h"
#include "presentation/widgets/language_switch.h"
#include "presentation/widgets/toast_host.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "support/window_input.h"
#include "wiring/app_providers.h"
#include "wiring/app_screens.h"
#include "wiring/screen_services.h"

// Lets AppLanguage serve as a QTest data column in the speech test.
Q_DECLARE_METATYPE(tovaka::AppLanguage)

namespace tovaka {

using test::AppHarness;
using test::awaitTask;

namespace {

// Counts each sync the lifecycle host starts and finishes at once, so the test can tell how many
// syncs began.
QCoro::Task<void> countSync(int* calls) {
    ++*calls;
    co_return;
}

// A key press that reaches the widget unless something in between swallows it.
class KeyCounter : public QWidget {
public:
    // Counts key presses and mouse presses alike, so one number shows whether any input got past
    // the cover.
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++presses; }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Clears first so the text replaces any earlier value, then sends real key events so the field's
// own handlers run.
void typeInto(QLineEdit* edit, const QString& text) {
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Null when the router's current screen is of another type, so QVERIFY on the result checks which
// screen the route opened.
template <typename Screen>
Screen* currentAs(TovakaApp& app) {
    return qobject_cast<Screen*>(app.routerView().currentScreen());
}

}  // namespace

class TestTovakaApp : public QObject {
    Q_OBJECT

private slots:
    // The version 1.2.3 gives the version-policy check something to compare, for instance against
    // the 99.0.0 policy below; fonts come from the source tree named by the environment variable.
    void initTestCase() {
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
        loadBundledFonts(qEnvironmentVariable("TOVAKA_SOURCE_DIR") + QStringLiteral("/assets/fonts"));
    }

    // Right after show the splash screen is current, before start-up has run; by default the app
    // is Hebrew and right to left.
    void aFreshStartGoesThroughTheSplashToSignInInHebrewRightToLeft() {
        AppHarness h;
        AppProviders& p = h.build();
        TovakaApp app(tovakaAppServicesFor(p), makeAppScreenFactory(p));
        app.resize(1024, 700);
        app.show();
        QCOMPARE(app.routerView().currentScreen()->objectName(), QStringLiteral("splashScreen"));
        QTRY_COMPARE_WITH_TIMEOUT(p.router().locationText(), QStringLiteral("/login"), 20000);
        QVERIFY(p.startup().completed());
        QCOMPARE(app.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(app.locale().language(), QLocale::Hebrew);
        QVERIFY(app.routerView().currentScreen()->objectName() != QLatin1String("splashScreen"));
    }

    // The address is typed with spaces and capitals; the account found afterwards under the
    // trimmed lower-case address shows sign-up normalises it.
    void signUpThenSignInThroughTheScreensLandsOnHome() {
        AppHarness h;
        AppProviders& p = h.build();
        TovakaApp app(tovakaAppServicesFor(p), makeAppScreenFactory(p));
        app.resize(1024, 800);
        app.show();
        QTRY_COMPARE_WITH_TIMEOUT(p.router().locationText(), QStringLiteral("/login"), 20000);

        p.router().go(QStringLiteral("/register"));
        auto* signUp = currentAs<RegisterScreen>(app);
        QVERIFY(signUp);
        typeInto(signUp->emailField()->input(), QStringLiteral(" New@Example.com "));
        typeInto(signUp->passwordField()->input(), QStringLiteral("secret-9"));
        QTest::mouseClick(signUp->submitButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(signUp->isVerificationSent(), 20000);
        QVERIFY(h.backend.account(QStringLiteral("new@example.com")));
        QTest::mouseClick(signUp->verificationSignInButton(), Qt::LeftButton);
        // The verification screen's sign-in button navigates at once, so no QTRY is needed here.
        QCOMPARE(p.router().locationText(), QStringLiteral("/login"));

        auto* signIn = currentAs<LoginScreen>(app);
        QVERIFY(signIn);
        typeInto(signIn->emailField()->input(), QStringLiteral("new@example.com"));
        typeInto(signIn->passwordField()->input(), QStringLiteral("secret-9"));
        QTest::mouseClick(signIn->submitButton(), Qt::LeftButton);
        // Signed in, the splash screen runs again and opens the home route.
        QTRY_COMPARE_WITH_TIMEOUT(p.router().locationText(), QStringLiteral("/home"), 20000);
        QVERIFY(p.auth().session().has_value());
    }

    // A session for this address is stored before the providers are built, so start-up finds it
    // and sends the user to /login with the session-expired note.
    void anExpiredStoredSessionIsMentionedOnce() {
        AppHarness h;
        h.storeSession(QStringLiteral("me@example.com"), -60);
        AppProviders& p = h.build();
        TovakaApp app(tovakaAppServicesFor(p), makeAppScreenFactory(p));
        app.show();
        QTRY_COMPARE_WITH_TIMEOUT(p.router().locationText(), QStringLiteral("/login"), 20000);
        const QString note = AppLocalizations::forLanguage(AppLanguage::he).authSessionExpired();
        auto* first = currentAs<LoginScreen>(app);
        QVERIFY(first);
        QCOMPARE(first->errorLine()->message(), std::optional<QString>(note));

        // Leaving and returning builds a new login screen, which shows no note: the note is given
        // only once.
        p.router().go(QStringLiteral("/forgot-password"));
        p.router().go(QStringLiteral("/login"));
        auto* again = currentAs<LoginScreen>(app);
        QVERIFY(again && again != first);
        QCOMPARE(again->errorLine()->message(), std::nullopt);
    }

    // The policy asks for 99.0.0, above the 1.2.3 set in initTestCase, so start-up ends on
    // /update-required instead of /login.
    void anUpdateRequiredAnswerOpensTheUpdateScreen() {
        AppHarness h;
        h.backend.setVersionPolicy(QStringLiteral("99.0.0"), QStringLiteral("99.0.0"),
                                   QStringLiteral("https://example.com/get"));
        AppProviders& p = h.build();
        TovakaApp app(tovakaAppServicesFor(p), makeAppScreenFactory(p));
        app.show();
        QTRY_COMPARE_WITH_TIMEOUT(p.router().locationText(), QStringLiteral("/update-required"), 20000);
        QVERIFY(currentAs<UpdateRequiredScreen>(app));
    }

    // Once start-up has completed, logging out on /settings moves to /login before logout's task
    // returns, checked without waiting.
    void losingTheSessionAfterStartupLeadsToSignIn() {
        AppHarness h;
        h.backend.addAccount(QStringLiteral("me@example.com"), QStringLiteral("secret1"));
        AppProviders& p = h.build();
        TovakaApp app(tovakaAppServicesFor(p), makeAppScreenFactory(p));
        app.show();
        QTRY_COMPARE_WITH_TIMEOUT(p.router().locationText(), QStringLiteral("/login"), 20000);
        awaitTask(p.auth().login(QStringLiteral("me@example.com"), QStringLiteral("secret1")));
        p.router().go(QStringLiteral("/settings"));
        QCOMPARE(p.router().locationText(), QStringLiteral("/settings"));
        awaitTask(p.auth().logout());
        QCOMPARE(p.router().locationText(), QStringLiteral("/login"));
    }

    // Before start-up has completed the splash screen routes; a session lost meanwhile sends nobody anywhere.
    void losingTheSessionDuringStartupDoesNotNavigate() {
        // Without the splash screen start-up never completes, so the logout finds it under way and
        // the router stays on /register.
        AppHarness h;
        h.backend.addAccount(QStringLiteral("me@example.com"), QStringLiteral("secret1"));
        AppProviders& p = h.build();
        // Plain pages: no splash screen runs the start-up sequence, so start-up stays under way.
        TovakaApp app(tovakaAppServicesFor(p), [](const RoutePage&, QWidget*) { return new QWidget; });
        app.show();
        awaitTask(p.auth().login(QStringLiteral("me@example.com"), QStringLiteral("secret1")));
        p.router().go(QStringLiteral("/register"));
        awaitTask(p.auth().logout());
        QVERIFY(!p.startup().completed());
        QCOMPARE(p.router().locationText(), QStringLiteral("/register"));
    }

    // The stored record says English; until it arrives the root view is Hebrew and right to left.
    void whileTheSettingsLoadTheRootViewIsHebrew() {
        // The device locale says English, but the checks before the settings load see Hebrew and
        // right to left; only after loading do locale and direction turn English and left to
        // right.
        AppHarness h;
        h.deviceLocale.set(QStringLiteral("en-US"));
        AppProviders& p = h.build();
        TovakaApp app(tovakaAppServicesFor(p), makeAppScreenFactory(p));
        QVERIFY(!p.userSettings().isLoaded());
        QCOMPARE(app.locale().language(), QLocale::Hebrew);
        QCOMPARE(app.layoutDirection(), Qt::RightToLeft);
        QTRY_VERIFY(p.userSettings().isLoaded());
        QCOMPARE(app.locale().language(), QLocale::English);
        QCOMPARE(app.layoutDirection(), Qt::LeftToRight);
    }

    // A 10 by 10 probe sits at the app's top-left corner; while the cover is raised neither a key
    // nor a click reaches it, and the loop checks texts and direction after each switch.
    void languageSwitchChangesTextsAndDirectionAndBlocksInputWhileCovered() {
        AppHarness h;
        AppProviders& p = h.build();
        TovakaApp app(tovakaAppServicesFor(p), makeAppScreenFactory(p));
        app.resize(800, 600);
        app.show();
        QTRY_COMPARE_WITH_TIMEOUT(p.router().locationText(), QStringLiteral("/login"), 20000);
        QTRY_VERIFY(p.userSettings().isLoaded());
        QCOMPARE(currentAs<LoginScreen>(app)->submitButton()->text(),
                 AppLocalizations::forLanguage(AppLanguage::he).authSignIn());

        auto* probe = new KeyCounter;
        probe->setParent(&app);
        probe->setGeometry(0, 0, 10, 10);
        probe->show();

        // Hebrew to English flips right to left to left to right, and English to Arabic flips it
        // back, so both directions are checked.
        const struct {
            AppLanguage language;
            Qt::LayoutDirection direction;
            QString localeName;
        } steps[] = {{AppLanguage::en, Qt::LeftToRight, QStringLiteral("en")},
                     {AppLanguage::ar, Qt::RightToLeft, QStringLiteral("ar")}};
        for (const auto& step : steps) {
            auto task = p.languageSwitch().switchAppLanguage(step.language);
            QTRY_VERIFY(app.cover().isRaised());
            QTest::keyClick(probe, Qt::Key_A);
            // The click comes as the platform's does, to the window, which would hand it to the probe beneath.
            test::Finger(app).click(test::centreInWindow(*probe));
            QCOMPARE(probe->presses, 0);
            // The switch's task resolves true only after the cover is lowered again.
            QVERIFY(awaitTask(std::move(task)));
            QVERIFY(!app.cover().isRaised());
            QCOMPARE(app.layoutDirection(), step.direction);
            QCOMPARE(AppLocalizations::of(app.routerView().currentScreen()).localeName(), step.localeName);
            auto* login = currentAs<LoginScreen>(app);
            QVERIFY(login);
            QCOMPARE(login->submitButton()->text(), AppLocalizations::forLanguage(step.language).authSignIn());
            QCOMPARE(login->layoutDirection(), step.direction);
        }
        // Lowered, the cover lets input through at once, also while it fades out.
        QTest::keyClick(probe, Qt::Key_A);
        QCOMPARE(probe->presses, 1);
    }

    // The toolkit's own texts, here the context menu of a text field, speak the UI language too.
    void theToolkitsOwnTextsFollowTheLanguage() {
        AppHarness h;
        AppProviders& p = h.build();
        TovakaApp app(tovakaAppServicesFor(p), makeAppScreenFactory(p));
        app.show();
        QTRY_VERIFY(p.userSettings().isLoaded());
        // A new line edit each call, so its standard context menu is built with whatever
        // translation is current; action texts are joined with '|'.
        const auto menuText = [&app] {
            QLineEdit edit(QStringLiteral("text"), &app);
            const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
            QStringList texts;
            for (const QAction* action : menu->actions()) texts << action->text();
            return texts.join(QLatin1Char('|'));
        };
        // True when any character falls in the inclusive code point range; the ranges used are the
        // Hebrew letters and the Arabic letters.
        const auto hasLetterIn = [](const QString& text, char16_t first, char16_t last) {
            return std::any_of(text.begin(), text.end(),
                               [=](QChar c) { return c.unicode() >= first && c.unicode() <= last; });
        };
        QVERIFY2(hasLetterIn(menuText(), 0x05D0, 0x05EA), qPrintable(menuText()));
        QVERIFY(awaitTask(p.languageSwitch().switchAppLanguage(AppLanguage::ar)));
        QVERIFY2(hasLetterIn(menuText(), 0x0620, 0x064A), qPrintable(menuText()));
        QVERIFY(awaitTask(p.languageSwitch().switchAppLanguage(AppLanguage::en)));
        // The English menu keeps the toolkit's own text with its mnemonic ampersand.
        QVERIFY2(menuText().contains(QStringLiteral("&Copy")), qPrintable(menuText()));
    }

    // With the database closed, storing the choice fails: the task yields false, the cover is down
    // again and failed is emitted exactly once.
    void aFailedLanguageStoreLowersTheCover() {
        AppHarness h;
        AppProviders& p = h.build();
        TovakaApp app(tovakaAppServicesFor(p), makeAppScreenFactory(p));
        app.show();
        QTRY_VERIFY(p.userSettings().isLoaded());
        QSignalSpy failed(&p.languageSwitch(), &LanguageSwitch::failed);
        // Closing the database makes the store fail.
        p.database().close();
        QVERIFY(!awaitTask(p.languageSwitch().switchAppLanguage(AppLanguage::en)));
        QVERIFY(!app.cover().isRaised());
        QCOMPARE(failed.count(), 1);
    }

    // Hebrew is already the language after loading, so the switch yields true without any fade
    // change, meaning no cover was shown.
    void switchingToTheCurrentLanguageDoesNothing() {
        AppHarness h;
        AppProviders& p = h.build();
        TovakaApp app(tovakaAppServicesFor(p), makeAppScreenFactory(p));
        QTRY_VERIFY(p.userSettings().isLoaded());
        QSignalSpy fade(&p.languageSwitch(), &LanguageSwitch::fadeChanged);
        QVERIFY(awaitTask(p.languageSwitch().switchAppLanguage(AppLanguage::he)));
        QCOMPARE(fade.count(), 0);
    }

    // Speech that cannot be heard is told over whatever screen is up, in the UI language, once per failing spell.
    void speechThatCannotBeHeardIsToldOnce_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::newRow("he") << AppLanguage::he;
        QTest::newRow("en") << AppLanguage::en;
        QTest::newRow("ar") << AppLanguage::ar;
    }
    // Three failures in a row give one notice and one toast in all; a success ends the failing
    // spell, so the next failure gives a second notice.
    void speechThatCannotBeHeardIsToldOnce() {
        QFETCH(AppLanguage, language);
        AppHarness h;
        AppProviders& p = h.build();
        TovakaApp app(tovakaAppServicesFor(p), makeAppScreenFactory(p));
        app.resize(800, 600);
        app.show();
        QTRY_VERIFY(p.userSettings().isLoaded());
        if (language != AppLanguage::he) QVERIFY(awaitTask(p.languageSwitch().switchAppLanguage(language)));
        const QString notice = AppLocalizations::forLanguage(language).text(MessageId::speechUnavailable);
        const auto notices = [&app, &notice] {
            int count = 0;
            for (ToastView* toast : ToastHost::of(&app)->activeToasts()) count += toast->message() == notice;
            return count;
        };

        h.speech.speakResult = false;
        for (const char* word : {"שלום", "עוד", "מים"}) awaitTask(p.tts().speak(QString::fromUtf8(word)));
        QCOMPARE(notices(), 1);
        QCOMPARE(ToastHost::of(&app)->activeToasts().size(), 1);

        h.speech.speakResult = true;
        awaitTask(p.tts().speak(QStringLiteral("שלום")));
        QCOMPARE(notices(), 1);
        h.speech.speakResult = false;
        awaitTask(p.tts().speak(QStringLiteral("שלום")));
        QCOMPARE(notices(), 2);
    }

    // The first window fits what the screen offers, frame included, centred; it is never larger than asked.
    void theFirstWindowFitsTheScreen_data() {
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("client");
        const QSize standard(1280, 720);
        const QMargins decorated(1, 30, 1, 1);
        QTest::newRow("room to spare: as asked, centred")
            << standard << QRect(0, 0, 1920, 1080) << decorated << QRect(320, 194, 1280, 720);
        QTest::newRow("1280 x 800 with a frame: narrower by the frame")
            << standard << QRect(0, 0, 1280, 800) << decorated << QRect(1, 54, 1278, 720);
        QTest::newRow("a panel above: below it")
            << standard << QRect(0, 32, 1280, 768) << QMargins() << QRect(0, 56, 1280, 720);
        QTest::newRow("small screen: smaller both ways")
            << standard << QRect(0, 0, 1024, 600) << QMargins(4, 4, 4, 4) << QRect(4, 4, 1016, 592);
        QTest::newRow("a second screen to the right")
            << standard << QRect(1920, 0, 1280, 1024) << QMargins() << QRect(1920, 152, 1280, 720);
        QTest::newRow("exactly the screen")
            << standard << QRect(0, 0, 1280, 720) << QMargins() << QRect(0, 0, 1280, 720);
        QTest::newRow("a small window stays small")
            << QSize(300, 200) << QRect(0, 0, 1280, 800) << decorated << QRect(490, 314, 300, 200);
    }
    // Besides the exact rectangle, the window with its frame added must lie inside the available
    // area.
    void theFirstWindowFitsTheScreen() {
        QFETCH(QSize, requested);
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QRect, client);
        const QRect fitted = fitWindowToScreen(requested, available, frame);
        QCOMPARE(fitted, client);
        QVERIFY(available.contains(fitted.marginsAdded(frame)));
    }

    // Shown on the screen the platform offers (offscreen: 800 x 600, windows framed by 2 pixels), the window stands
    // inside it, frame included, centred: as large as fits when it asks for more, as asked otherwise.
    void theFirstWindowIsShownInsideTheScreen_data() {
        QTest::addColumn<QSize>("requested");
        QTest::newRow("larger than the screen") << QSize(1280, 720);
        QTest::newRow("smaller than the screen") << QSize(300, 200);
    }
    // On the offscreen platform the shown window's outer rectangle must lie inside the available
    // area, centred to within one pixel each way, and its size is the request bounded by the
    // available size minus the frame.
    void theFirstWindowIsShownInsideTheScreen() {
        QFETCH(QSize, requested);
        QWidget window;
        showFitted(window, requested, QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect available = window.screen()->availableGeometry();
        const QRect outer = window.frameGeometry();
        QVERIFY2(available.contains(outer), qPrintable(QDebug::toString(outer) + QDebug::toString(available)));
        QVERIFY(std::abs((outer.left() - available.left()) - (available.right() - outer.right())) <= 1);
        QVERIFY(std::abs((outer.top() - available.top()) - (available.bottom() - outer.bottom())) <= 1);
        const QMargins frame = window.windowHandle()->frameMargins();
        QCOMPARE(window.size(), requested.boundedTo(available.size().shrunkBy(frame)));
    }

    // Before login the host starts nothing and records no start. After login, becoming inactive
    // starts nothing, becoming active starts a sync, 29,999,999 microseconds later it is refused,
    // and one more microsecond, exactly 30 seconds, is allowed again: two syncs in all.
    void foregroundSyncRunsAtMostEveryThirtySecondsWithASession() {
        AppHarness h;
        h.backend.addAccount(QStringLiteral("me@example.com"), QStringLiteral("secret1"));
        AppProviders& p = h.build();
        int calls = 0;
        AppLifecycleSyncHost host(p.auth(), h.clock, [&calls] { return countSync(&calls); });
        awaitTask(p.auth().bootstrap());
        QVERIFY(!host.onApplicationStateChanged(Qt::ApplicationActive));
        QVERIFY(!host.lastStart().has_value());

        awaitTask(p.auth().login(QStringLiteral("me@example.com"), QStringLiteral("secret1")));
        QVERIFY(!host.onApplicationStateChanged(Qt::ApplicationInactive));
        QVERIFY(host.onApplicationStateChanged(Qt::ApplicationActive));
        h.clock.advanceMicroseconds(29'999'999);
        QVERIFY(!host.onApplicationStateChanged(Qt::ApplicationActive));
        h.clock.advanceMicroseconds(1);
        QVERIFY(host.onApplicationStateChanged(Qt::ApplicationActive));
        QCOMPARE(calls, 2);
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestTovakaApp)
#include "test_tovaka_app.moc"
