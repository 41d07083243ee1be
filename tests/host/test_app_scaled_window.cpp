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

        // A window that the scaled screen (800 x 800 device pixels, 640 x 640 logical) has room for.
        QCOMPARE(tovaka_app_show_pixels(app, "tovaka", 12, 12, 600, 400), 0);
        QWidget* window = QApplication::topLevelWidgets().value(0);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QString("tovaka"));
        QCOMPARE(window->devicePixelRatioF(), 1.25);
        QCOMPARE(window->size(), QSize(480, 320));
        QCOMPARE(window->size() * window->devicePixelRatioF(), QSize(600, 400));
        // The point chose the screen; the window stands centred on what it offers, in logical pixels.
        const QRect available = window->screen()->availableGeometry();
        QCOMPARE(available.size(), QSize(640, 640));
        QVERIFY(available.contains(window->frameGeometry()));
        QCOMPARE(window->frameGeometry().center(), available.center());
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
