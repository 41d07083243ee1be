/*
 * Tests openDashboard and openAuthedWeb, which hand a web address to the fixture's URL launcher,
 * by checking the launched URL, the backend calls, the toasts over the context widget, and what
 * reaches the log and the console. Each test builds an AuthScreenFixture, signs in when needed,
 * shows a context widget, then awaits the launcher task with the services bundled by servicesOf.
 * When signed out, only a lang parameter is added. When signed in, each launch first posts
 * /auth/exchange and puts the returned token in an exchange parameter ahead of lang. A failure
 * shows one toast on the context, and none once the context is deleted.
 */
#include <QUrlQuery>
#include <QtTest>

#include "presentation/auth/dashboard_launcher.h"
#include "presentation/widgets/toast_host.h"
#include "support/auth_screen_fixture.h"
#include "support/await_task.h"

using namespace tovaka;
using tovaka::test::AuthScreenFixture;
using tovaka::test::awaitTask;

namespace {

// Everything written to the console while it is alive.
class ConsoleCapture {
public:
    // Clears the shared list before installing the handler, so lines from an earlier capture never
    // show up in this one, and keeps the old handler for the destructor.
    ConsoleCapture() {
        lines().clear();
        previous_ = qInstallMessageHandler(&ConsoleCapture::handle);
    }
    // Puts back whichever handler was active before, so Qt messages after the capture go to their
    // usual output again.
    ~ConsoleCapture() { qInstallMessageHandler(previous_); }

    // A function-local static, because the handler is a plain function pointer with no object to
    // reach; every capture shares this one list.
    static QStringList& lines() {
        static QStringList captured;
        return captured;
    }

private:
    // Keeps only the message text and does not call the previous handler, so captured messages are
    // not printed as well.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); }

    QtMessageHandler previous_ = nullptr;
};

// The log goes in by pointer, so the launcher writes into the same f.log that the tests read back
// with dumpAll.
AuthedWebServices servicesOf(AuthScreenFixture& f) {
    return AuthedWebServices{f.client, f.urlLauncher, f.settings, f.deployment, &f.log};
}

// Reads the messages of the toasts currently active in the ToastHost found for context, in the
// order activeToasts returns them.
QStringList toastMessages(QWidget* context) {
    QStringList messages;
    for (const ToastView* toast : ToastHost::of(context)->activeToasts()) messages.append(toast->message());
    return messages;
}

// Gives the value of the first query item named key, or an empty string when there is none.
QString queryValue(const QUrl& url, const QString& key) { return QUrlQuery(url).queryItemValue(key); }

}  // namespace

class TestDashboardLauncher : public QObject {
    Q_OBJECT

private slots:
    void signedOutOpensTheDashboardWithTheLanguageOnly() {
        AuthScreenFixture f;
        auto* context = f.show(new QWidget);

        awaitTask(openDashboard(context, servicesOf(f)));

        // With no session there is no exchange parameter; lang=en is the only query item.
        QCOMPARE(f.urlLauncher.launchedUrls, QList<QUrl>{QUrl("https://dashboard.example/?lang=en")});
        QCOMPARE(f.apiCalls(), QStringList());
        QCOMPARE(toastMessages(context), QStringList());
    }

    void signedInEveryOpeningCarriesAFreshExchangeTokenThatNoLogShows() {
        AuthScreenFixture f;
        awaitTask(f.auth.login(AuthScreenFixture::email(), AuthScreenFixture::password()));
        auto* context = f.show(new QWidget);
        // Drops the requests and log lines left by the login, so the checks below see only the two
        // openings.
        f.backend.server().clearRequests();
        f.log.clear();

        QStringList console;
        {
            // The capture ends at the closing brace, before the asserts run, so QCOMPARE failure
            // output is not swallowed by the handler.
            ConsoleCapture capture;
            awaitTask(openDashboard(context, servicesOf(f)));
            awaitTask(openAuthedWeb(context, servicesOf(f), "https://portal.example/"));
            // Lets queued events run, so messages posted just after the tasks finish are captured
            // too.
            QTest::qWait(0);
            console = ConsoleCapture::lines();
        }

        // One exchange per opening; the dashboard and the portal never share a token.
        QCOMPARE(f.apiCalls(), QStringList({"POST /auth/exchange", "POST /auth/exchange"}));
        QCOMPARE(f.urlLauncher.launchedUrls.size(), 2);
        const QUrl dashboard = f.urlLauncher.launchedUrls[0];
        const QUrl portal = f.urlLauncher.launchedUrls[1];
        QCOMPARE(dashboard.adjusted(QUrl::RemoveQuery), QUrl("https://dashboard.example/"));
        QCOMPARE(portal.adjusted(QUrl::RemoveQuery), QUrl("https://portal.example/"));
        const QStringList tokens{queryValue(dashboard, "exchange"), queryValue(portal, "exchange")};
        QVERIFY(!tokens[0].isEmpty());
        QVERIFY(tokens[0] != tokens[1]);
        for (const QUrl& url : {dashboard, portal}) {
            const auto items = QUrlQuery(url).queryItems();
            // Each URL has exactly two items, exchange first and then lang=en; the portal address
            // had no query, so lang is added to it too.
            QCOMPARE(items.size(), 2);
            QCOMPARE(items[0].first, QStringLiteral("exchange"));
            QCOMPARE(items[1], qMakePair(QStringLiteral("lang"), QStringLiteral("en")));
        }

        const QString logged = f.log.dumpAll();
        // The logged URL is the one before the exchange token is added, so it carries only lang.
        QVERIFY(logged.contains("[openAuthedWeb] launching https://dashboard.example/?lang=en"));
        QVERIFY(logged.contains("[openAuthedWeb] launching https://portal.example/?lang=en"));
        // Falls back to "missing" so the loop below still runs when no access token is stored.
        const QString accessToken = f.client.tokenStore().accessToken.value_or("missing");
        // Neither exchange token nor the access token may appear in the log or in any console
        // line; QVERIFY2 prints the offending line.
        for (const QString& secret : QStringList{tokens[0], tokens[1], accessToken}) {
            QVERIFY(!logged.contains(secret));
            for (const QString& line : console) QVERIFY2(!line.contains(secret), qPrintable(line));
        }
    }

    void theLanguageParameterFollowsTheUiLanguage_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("code");
        // Two right-to-left languages and English; each row pairs the enum value with the code
        // expected in lang.
        QTest::newRow("Arabic") << AppLanguage::ar << "ar";
        QTest::newRow("Hebrew") << AppLanguage::he << "he";
        QTest::newRow("English") << AppLanguage::en << "en";
    }

    void theLanguageParameterFollowsTheUiLanguage() {
        QFETCH(AppLanguage, language);
        QFETCH(QString, code);
        AuthScreenFixture f;
        // Waits for the switch and then for settings to report the new language, because
        // servicesOf hands these settings to the launcher.
        QVERIFY(awaitTask(f.languageSwitch.switchAppLanguage(language)));
        QTRY_COMPARE(f.settings.appLanguage(), language);
        awaitTask(f.auth.login(AuthScreenFixture::email(), AuthScreenFixture::password()));
        auto* context = f.show(new QWidget);

        awaitTask(openDashboard(context, servicesOf(f)));

        QCOMPARE(f.urlLauncher.launchedUrls.size(), 1);
        QCOMPARE(queryValue(f.urlLauncher.launchedUrls[0], "lang"), code);
    }

    void aRefusedExchangeOpensNothingAndSaysWhy() {
        // The true argument makes the fixture offline, so the exchange fails. The token is set
        // directly so that the signed-in path runs without a login request.
        AuthScreenFixture f(true);
        f.client.tokenStore().accessToken = QStringLiteral("token-of-a-session");
        auto* context = f.show(new QWidget);

        awaitTask(openDashboard(context, servicesOf(f)));

        QVERIFY(f.urlLauncher.launchedUrls.isEmpty());
        const QStringList toasts = toastMessages(context);
        QCOMPARE(toasts.size(), 1);
        // Only the prefix and the exception name are fixed; the rest of the message varies, hence
        // startsWith.
        QVERIFY2(toasts[0].startsWith("Error opening the website: OfflineException: "), qPrintable(toasts[0]));
        QVERIFY(f.log.dumpAll().contains("[openAuthedWeb] exchange-token failed: OfflineException: "));
        // The planted token must stay out of the log even when the exchange fails.
        QVERIFY(!f.log.dumpAll().contains("token-of-a-session"));
    }

    void aPageTheBrowserCannotOpenShowsAShortMessage() {
        AuthScreenFixture f;
        // The launcher reports that the browser did not open; the user gets a generic message with
        // no exception details.
        f.urlLauncher.openSucceeds = false;
        auto* context = f.show(new QWidget);

        awaitTask(openDashboard(context, servicesOf(f)));

        QCOMPARE(toastMessages(context), QStringList{"An error occurred. Please try again."});
    }

    void aClosedScreenGetsNoMessage() {
        AuthScreenFixture f(true);
        f.client.tokenStore().accessToken = QStringLiteral("token-of-a-session");
        auto* context = f.show(new QWidget);
        auto task = openDashboard(context, servicesOf(f));
        // The task starts before the context is deleted, so it finishes with its widget gone.
        delete context;

        awaitTask(std::move(task));

        QVERIFY(f.urlLauncher.launchedUrls.isEmpty());
        // Looks up the host through f.host, because the context no longer exists.
        QVERIFY(ToastHost::of(&f.host)->activeToasts().isEmpty());
    }
};

QTEST_MAIN(TestDashboardLauncher)
#include "test_dashboard_launcher.moc"
