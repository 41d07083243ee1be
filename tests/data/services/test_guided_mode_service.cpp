/*
 * Tests GuidedModeService against FakeNativeChannel, whose replies map says how each native method
 * answers and whose calls list records which methods were asked. Each case builds a channel, fills
 * its replies, wraps it in a service with a chosen GuidedModeSupport, and awaits one operation
 * through test::awaitTask. The table-driven cases check the boolean each operation returns and
 * whether the channel was asked at all. The remaining cases follow the cached active() state
 * across calls, check that an unexpected channel error escapes as an exception, and check that the
 * desktop channel's refusal yields false.
 */
#include <QtTest>
#include <stdexcept>

#include "data/services/desktop_native_channel.h"
#include "data/services/guided_mode_service.h"
#include "support/await_task.h"
#include "support/fake_native_channel.h"

using namespace tovaka;
using Reply = FakeNativeChannel::Reply;

// Registering both types lets them travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(tovaka::FakeNativeChannel::Reply)
Q_DECLARE_METATYPE(tovaka::GuidedModeSupport)

namespace {

// Maps an operation name onto the matching service call so one table can drive all five; any other
// name, including "openSettings", falls through to openSettings.
QCoro::Task<bool> run(GuidedModeService& service, const QString& operation) {
    if (operation == "isAvailable") return service.isAvailable();
    if (operation == "isActive") return service.isActive();
    if (operation == "start") return service.start();
    if (operation == "stop") return service.stop();
    return service.openSettings();
}

const QStringList kOperations{"isAvailable", "isActive", "start", "stop", "openSettings"};

}  // namespace

class TestGuidedModeService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The service is built without a support value, and on this desktop it reports unsupported;
    // every reply is yes, so a true result or a recorded call would show the channel had been
    // used.
    void onThisDesktopEveryOperationIsFalseWithoutAsking() {
        FakeNativeChannel channel;
        for (const char* method : {"isSupported", "isActive", "start", "stop", "openSettings"})
            channel.replies.insert(method, Reply::yes);
        // Only the channel is passed here, unlike the other cases, so support comes from the
        // service's own detection.
        GuidedModeService service(channel);

        QCOMPARE(service.support(), GuidedModeSupport::unsupported);
        for (const QString& operation : kOperations)
            QVERIFY2(!test::awaitTask(run(service, operation)), qPrintable(operation));
        QCOMPARE(channel.calls, QStringList{});
        QVERIFY(!service.active());
    }

    void answers_data() {
        QTest::addColumn<GuidedModeSupport>("support");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QString>("called");  // the channel method asked, or empty
        // Short aliases keep each row on one line; the rows then show that Android pinning never
        // asks isSupported, while guided access does.
        const auto android = GuidedModeSupport::androidPinning;
        const auto ios = GuidedModeSupport::iosGuidedAccess;

        QTest::newRow("pinning always available") << android << "isAvailable" << Reply::no << true << "";
        QTest::newRow("guided access: yes") << ios << "isAvailable" << Reply::yes << true << "isSupported";
        QTest::newRow("guided access: no") << ios << "isAvailable" << Reply::no << false << "isSupported";
        // For guided access only an explicit no makes it unavailable; no answer, a platform error
        // or a missing handler all still report it as available.
        QTest::newRow("guided access: no answer") << ios << "isAvailable" << Reply::none << true << "isSupported";
        QTest::newRow("guided access: error") << ios << "isAvailable" << Reply::platformError << true << "isSupported";
        QTest::newRow("guided access: no handler")
            << ios << "isAvailable" << Reply::missingHandler << true << "isSupported";
        QTest::newRow("active: yes") << android << "isActive" << Reply::yes << true << "isActive";
        // Asking whether the mode is active gives false on any failed answer, not the optimistic
        // true that isAvailable gives.
        QTest::newRow("active: no answer") << ios << "isActive" << Reply::none << false << "isActive";
        QTest::newRow("active: error") << ios << "isActive" << Reply::platformError << false << "isActive";
        QTest::newRow("start pinning: yes") << android << "start" << Reply::yes << true << "start";
        QTest::newRow("start pinning: no answer") << android << "start" << Reply::none << false << "start";
        QTest::newRow("start pinning: no handler") << android << "start" << Reply::missingHandler << false << "start";
        // Starting or stopping guided access returns false without asking the channel, unlike
        // pinning.
        QTest::newRow("start guided access") << ios << "start" << Reply::yes << false << "";
        QTest::newRow("stop pinning: yes") << android << "stop" << Reply::yes << true << "stop";
        QTest::newRow("stop pinning: error") << android << "stop" << Reply::platformError << false << "stop";
        QTest::newRow("stop guided access") << ios << "stop" << Reply::yes << false << "";
        QTest::newRow("settings: yes") << ios << "openSettings" << Reply::yes << true << "openSettings";
        QTest::newRow("settings: no answer") << android << "openSettings" << Reply::none << false << "openSettings";
        QTest::newRow("settings: no handler")
            << ios << "openSettings" << Reply::missingHandler << false << "openSettings";
    }
    void answers() {
        QFETCH(GuidedModeSupport, support);
        QFETCH(QString, operation);
        QFETCH(Reply, reply);
        QFETCH(bool, expected);
        QFETCH(QString, called);
        FakeNativeChannel channel;
        // Every method gets the row's reply, so the outcome does not depend on which method the
        // operation asks.
        for (const char* method : {"isSupported", "isActive", "start", "stop", "openSettings"})
            channel.replies.insert(method, reply);
        GuidedModeService service(channel, support);

        QCOMPARE(test::awaitTask(run(service, operation)), expected);
        // An empty called column means the channel must not have been asked anything.
        QCOMPARE(channel.calls, called.isEmpty() ? QStringList{} : QStringList{called});
    }

    // The service caches the last known active state: a yes from isActive sets it, a failed
    // isActive keeps it, a refused stop keeps it, and only a successful stop clears it.
    void theActiveStateFollowsIsActiveAndAStop() {
        FakeNativeChannel channel;
        GuidedModeService service(channel, GuidedModeSupport::androidPinning);
        channel.replies.insert("isActive", Reply::yes);
        QVERIFY(test::awaitTask(service.isActive()));
        QVERIFY(service.active());

        channel.replies.insert("isActive", Reply::platformError);
        QVERIFY(!test::awaitTask(service.isActive()));
        QVERIFY(service.active());  // a failed question forgets nothing

        // A stop answered with no is a failure, so the cached state stays active.
        channel.replies.insert("stop", Reply::no);
        QVERIFY(!test::awaitTask(service.stop()));
        QVERIFY(service.active());
        channel.replies.insert("stop", Reply::yes);
        QVERIFY(test::awaitTask(service.stop()));
        QVERIFY(!service.active());
    }

    void anUnexpectedErrorReachesTheCaller() {
        FakeNativeChannel channel;
        channel.replies.insert("isActive", Reply::otherError);
        GuidedModeService service(channel, GuidedModeSupport::iosGuidedAccess);
        // otherError is not mapped to false; it leaves the task as std::logic_error, which
        // awaitTask rethrows to the caller.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, test::awaitTask(service.isActive()));
    }

    void theDesktopChannelsRefusalIsAFailureNotAnError() {
        // A real DesktopNativeChannel on the service's channel name: isAvailable still answers
        // true, while isActive and openSettings come back false without throwing.
        DesktopNativeChannel channel(GuidedModeService::channelName());
        GuidedModeService service(channel, GuidedModeSupport::iosGuidedAccess);
        QVERIFY(test::awaitTask(service.isAvailable()));
        QVERIFY(!test::awaitTask(service.isActive()));
        QVERIFY(!test::awaitTask(service.openSettings()));
    }
};

QTEST_GUILESS_MAIN(TestGuidedModeService)
#include "test_guided_mode_service.moc"
