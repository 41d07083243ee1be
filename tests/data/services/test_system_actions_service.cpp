/*
 * Tests the service that opens web links, opens other apps and sends the device to its home
 * screen. Each test builds a fresh fake launcher, fake or desktop native channel and service, then
 * waits on the returned task. It checks the boolean answer, which URLs reached the launcher or
 * which methods reached the channel, and the exact warnings the service logs. openUrl turns typed
 * text into a web link; openApp lets only allow-listed schemes through on a platform with apps;
 * goToHomeScreen turns each kind of channel reply into true or false.
 */
#include <QtTest>
#include <stdexcept>

#include "data/services/desktop_native_channel.h"
#include "data/services/system_actions_service.h"
#include "support/await_task.h"
#include "support/fake_native_channel.h"
#include "support/fake_url_launcher.h"

using namespace tovaka;

// Registers the reply kind so it can be a column in goToHomeScreen_data.
Q_DECLARE_METATYPE(tovaka::FakeNativeChannel::Reply)

namespace {

// A launcher whose launch fails with an exception, so the test can check that openUrl catches it,
// logs it and answers false instead of passing the exception on.
class ThrowingUrlLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl& url) const override { return isAllowed(url); }
    QCoro::Task<bool> launch(QUrl) override {
        // The co_return below makes this a coroutine, so the exception is stored in the returned
        // task and is raised only when the service awaits it.
        throw std::runtime_error("no browser");
        co_return false;
    }
};

}  // namespace

class TestSystemActionsService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openUrl_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("launched");  // empty: nothing reaches the platform
        QTest::newRow("scheme added") << " example.com/zoo "
                                      << "https://example.com/zoo";
        QTest::newRow("http kept") << "http://example.com"
                                   << "http://example.com";
        // A bare name without a dot and a file URL are not launched: openUrl answers false and the
        // launcher gets no call.
        QTest::newRow("bare machine name") << "intranet"
                                           << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("empty target") << ""
                                      << "";
    }
    void openUrl() {
        QFETCH(QString, text);
        QFETCH(QString, launched);
        FakeUrlLauncher launcher;
        FakeNativeChannel channel;
        SystemActionsService service(launcher, channel);

        // The answer is true exactly when a URL was expected to launch, and then the launcher got
        // that one URL, trimmed and with https added where needed.
        QCOMPARE(test::awaitTask(service.openUrl(text)), !launched.isEmpty());
        QCOMPARE(launcher.launchedUrls, launched.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(launched)});
        // Refusals happen in the service itself, so the launcher's own list of refused URLs stays
        // empty.
        QVERIFY(launcher.refusedUrls.isEmpty());
    }

    void openUrlAnswersWhetherTheBrowserOpened() {
        FakeUrlLauncher launcher;
        // The launch is tried once but reports failure, and openUrl passes that false on.
        launcher.openSucceeds = false;
        FakeNativeChannel channel;
        SystemActionsService service(launcher, channel);
        QVERIFY(!test::awaitTask(service.openUrl("example.com")));
        QCOMPARE(launcher.launchedUrls.size(), 1);
    }

    // Targets can come from another account's board: only allow-listed links reach the platform.
    void openAppAllowList_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("refusedScheme");  // the logged scheme of a refused link
        QTest::newRow("https") << "https://example.com/app" << true << "";
        QTest::newRow("mail") << "mailto:teacher@example.com" << true << "";
        QTest::newRow("phone") << "tel:+972501234567" << true << "";
        QTest::newRow("file") << "file:///home/user/.ssh/id_rsa" << false << "file";
        QTest::newRow("javascript") << "javascript:alert(1)" << false << "javascript";
        QTest::newRow("data") << "data:text/html;base64,PHNjcmlwdD4=" << false << "data";
        QTest::newRow("app scheme") << "whatsapp://send?text=hi" << false << "whatsapp";
        QTest::newRow("intent") << "intent://scan/#Intent;end" << false << "intent";
        // A link with no scheme is logged as "(none)"; the empty and unparsable rows expect no
        // warning.
        QTest::newRow("relative") << "example.com" << false << "(none)";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("unparsable") << "https://exa mple.com" << false << "";
    }
    void openAppAllowList() {
        QFETCH(QString, target);
        QFETCH(bool, opened);
        QFETCH(QString, refusedScheme);
        FakeUrlLauncher launcher;
        FakeNativeChannel channel;
        // Android is given because on the default desktop platform openApp refuses every link.
        SystemActionsService service(launcher, channel, DevicePlatform::android);

        if (!refusedScheme.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable("openApp refused a link with the scheme " + refusedScheme));
        QCOMPARE(test::awaitTask(service.openApp(target)), opened);
        QCOMPARE(launcher.launchedUrls, opened ? QList<QUrl>{QUrl(target)} : QList<QUrl>{});
        QVERIFY(launcher.refusedUrls.isEmpty());
    }

    void openAppIsRefusedWhereThePlatformHasNoApps() {
        FakeUrlLauncher launcher;
        FakeNativeChannel channel;
        SystemActionsService service(launcher, channel);  // this desktop
        QTest::ignoreMessage(QtWarningMsg, "openApp refused: opening other apps is not supported on this device");
        QVERIFY(!test::awaitTask(service.openApp("https://example.com")));
        QVERIFY(launcher.launchedUrls.isEmpty());
    }

    void aLaunchErrorIsLoggedWithoutQueryAndAnswersFalse() {
        ThrowingUrlLauncher launcher;
        FakeNativeChannel channel;
        SystemActionsService service(launcher, channel);
        // The warning shows only scheme, host and path: the user info, query and fragment of the
        // URL below are left out of the log.
        QTest::ignoreMessage(QtWarningMsg, "launchUrl(https://example.com/a) failed: no browser");
        QVERIFY(!test::awaitTask(service.openUrl("https://user:pw@example.com/a?token=secret#top")));
    }

    void goToHomeScreen_data() {
        QTest::addColumn<FakeNativeChannel::Reply>("reply");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QString>("logged");
        QTest::newRow("yes") << FakeNativeChannel::Reply::yes << true << "";
        QTest::newRow("no") << FakeNativeChannel::Reply::no << false << "";
        QTest::newRow("no answer") << FakeNativeChannel::Reply::none << false << "";
        QTest::newRow("platform error") << FakeNativeChannel::Reply::platformError << false
                                        << "system_actions.goHome failed: ERR: refused";
        QTest::newRow("other error") << FakeNativeChannel::Reply::otherError << false
                                     << "system_actions.goHome failed: unexpected answer type";
    }
    void goToHomeScreen() {
        QFETCH(FakeNativeChannel::Reply, reply);
        QFETCH(bool, expected);
        QFETCH(QString, logged);
        FakeUrlLauncher launcher;
        FakeNativeChannel channel;
        // Sets how the fake channel answers goHome: "no answer" gives false without a warning, and
        // both error kinds give false with the channel's message logged.
        channel.replies.insert("goHome", reply);
        SystemActionsService service(launcher, channel, DevicePlatform::android);

        if (!logged.isEmpty()) QTest::ignoreMessage(QtWarningMsg, qPrintable(logged));
        QCOMPARE(test::awaitTask(service.goToHomeScreen()), expected);
        // The service calls goHome exactly once, with no retry after a failure.
        QCOMPARE(channel.calls, QStringList{"goHome"});
    }

    void onThisDesktopTheChannelHasNoHandler() {
        FakeUrlLauncher launcher;
        // Uses the real desktop channel under the service's channel name. No handler is registered
        // for goHome there, so the call fails, and the service logs the channel's message and
        // answers false.
        DesktopNativeChannel channel(SystemActionsService::channelName());
        SystemActionsService service(launcher, channel);
        QTest::ignoreMessage(QtWarningMsg,
                             "system_actions.goHome failed: no handler for method goHome on channel "
                             "com.tovaka/system_actions");
        QVERIFY(!test::awaitTask(service.goToHomeScreen()));
    }
};

QTEST_GUILESS_MAIN(TestSystemActionsService)
#include "test_system_actions_service.moc"
