/*
 * Checks which tile actions are reported as supported, by platform and by whether the app runs on
 * the web. A data table feeds action, platform, web flag and expected answer to the three-argument
 * check. A second test uses the one-argument form, which judges the platform the test itself runs
 * on.
 */
#include <QtTest>

#include "domain/services/tile_action_support.h"

using namespace tovaka;

// Registers the two enums as metatypes so they can serve as test data columns and be fetched.
Q_DECLARE_METATYPE(tovaka::TileAction)
Q_DECLARE_METATYPE(tovaka::DevicePlatform)

class TestTileActionSupport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void systemActions_data() {
        QTest::addColumn<TileAction>("action");
        QTest::addColumn<DevicePlatform>("platform");
        QTest::addColumn<bool>("isWeb");
        QTest::addColumn<bool>("supported");
        // Across these rows, the camera works only on Android and iOS and never on the web, and
        // opening an app works only on iOS. Going to the home screen works only on Android.
        // Opening a URL works everywhere, web included, and an action outside this set stays
        // supported even on the web.
        QTest::newRow("camera on Windows") << TileAction::openCamera << DevicePlatform::windows << false << false;
        QTest::newRow("camera on Android") << TileAction::openCamera << DevicePlatform::android << false << true;
        QTest::newRow("camera on iOS") << TileAction::openCamera << DevicePlatform::iOS << false << true;
        QTest::newRow("camera on the web") << TileAction::openCamera << DevicePlatform::android << true << false;
        QTest::newRow("app on Linux") << TileAction::openApp << DevicePlatform::linuxDesktop << false << false;
        QTest::newRow("app on macOS") << TileAction::openApp << DevicePlatform::macOS << false << false;
        QTest::newRow("app on iOS") << TileAction::openApp << DevicePlatform::iOS << false << true;
        QTest::newRow("home on Android") << TileAction::goToHomeScreen << DevicePlatform::android << false << true;
        QTest::newRow("home on iOS") << TileAction::goToHomeScreen << DevicePlatform::iOS << false << false;
        QTest::newRow("home on Windows") << TileAction::goToHomeScreen << DevicePlatform::windows << false << false;
        QTest::newRow("url on Windows") << TileAction::openUrl << DevicePlatform::windows << false << true;
        QTest::newRow("url on the web") << TileAction::openUrl << DevicePlatform::iOS << true << true;
        QTest::newRow("other action on the web")
            << TileAction::confetti << DevicePlatform::linuxDesktop << true << true;
    }
    void systemActions() {
        QFETCH(TileAction, action);
        QFETCH(DevicePlatform, platform);
        QFETCH(bool, isWeb);
        QFETCH(bool, supported);
        QCOMPARE(isTileActionSupported(action, platform, isWeb), supported);
    }

    // The first check fails the test on Android or iOS, where these expectations would not hold.
    // Of the system actions, only openUrl is then expected, while an ordinary action such as
    // addWord stays supported.
    void onThisDesktopOnlyOpenUrlOfTheSystemActions() {
        QVERIFY(runningPlatform() != DevicePlatform::android && runningPlatform() != DevicePlatform::iOS);
        QVERIFY(isTileActionSupported(TileAction::openUrl));
        QVERIFY(!isTileActionSupported(TileAction::openApp));
        QVERIFY(!isTileActionSupported(TileAction::openCamera));
        QVERIFY(!isTileActionSupported(TileAction::goToHomeScreen));
        QVERIFY(isTileActionSupported(TileAction::addWord));
    }
};

QTEST_GUILESS_MAIN(TestTileActionSupport)
#include "test_tile_action_support.moc"
