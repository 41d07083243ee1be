#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include "app_api.h"
#include "common/platform_services.h"

// The library's side of the window placement in device pixels, on a screen at 125 %. The library makes its own
// application object, so this test has its own main.
class TestAppScaledWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placementInDevicePixelsLandsOnTheScaledScreen() {
        QTemporaryDir dataDir;
        const QByteArray folder = dataDir.path().toUtf8();
        const char* args[] = {"--data-dir", folder.constData()};
        TovakaApp* app = tovaka_app_create(".", 2, args);
        QVERIFY(app);
        QCOMPARE(tovaka_app_screen_dpi(app, 10, 10), 120);
        // Far outside every screen: the nearest one answers.
        QCOMPARE(tovaka_app_screen_dpi(app, -100000, 100000), 120);
        for (const char* name : kPlatformServiceOrder) QCOMPARE(tovaka_app_register_service(app, name), 0);

        QCOMPARE(tovaka_app_show_pixels(app, "tovaka", 12, 12, 1600, 900), 0);
        QWidget* window = QApplication::topLevelWidgets().value(0);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QString("tovaka"));
        QCOMPARE(window->devicePixelRatioF(), 1.25);
        QCOMPARE(window->size(), QSize(1280, 720));
        QCOMPARE(window->size() * window->devicePixelRatioF(), QSize(1600, 900));
        // 9.6 rounded: Qt places windows in whole logical pixels.
        QCOMPARE(window->geometry().topLeft(), QPoint(10, 10));
        QVERIFY(window->isVisible());

        QTimer::singleShot(0, window, [window] { window->close(); });
        QCOMPARE(tovaka_app_run(app), 0);
        tovaka_app_destroy(app);
    }
};

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "1.25");
    TestAppScaledWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_app_scaled_window.moc"
