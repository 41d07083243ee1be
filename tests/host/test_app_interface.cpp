#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include "app_api.h"

// Drives the library through the same C interface the host uses. The library makes its own application
// object, so this test has its own main and no QApplication of its own.
class TestAppInterface : public QObject {
    Q_OBJECT
    static constexpr const char* kOrder[] = {"audio_playback",     "connectivity", "file_selection",  "secure_storage",
                                             "speech_synthesis",   "printing",     "audio_recording", "sharing",
                                             "speech_recognition", "sqlite",       "url_launching"};

private Q_SLOTS:
    void closingTheWindowEndsWithZero() {
        QTemporaryDir dataDir;
        const QByteArray folder = dataDir.path().toUtf8();
        // Options that Qt knows are the user's arguments like any other: they must not pick Qt's platform or
        // turn the layout around.
        const char* args[] = {"-platform", "minimal", "-reverse", "--data-dir", folder.constData()};
        QCOMPARE(tovaka_app_api_version(), TOVAKA_APP_API_VERSION);
        TovakaApp* app = tovaka_app_create(".", 5, args);
        QVERIFY(app);
        QCOMPARE(QGuiApplication::platformName(), qEnvironmentVariable("QT_QPA_PLATFORM"));
        QCOMPARE(QCoreApplication::arguments(), QStringList{QStringLiteral("tovaka")});

        // Out of order is refused before anything is registered.
        QCOMPARE(tovaka_app_register_service(app, "connectivity"), -1);
        for (const char* name : kOrder) QCOMPARE(tovaka_app_register_service(app, name), 0);
        QCOMPARE(tovaka_app_register_service(app, "sqlite"), -1);

        QCOMPARE(tovaka_app_show(app, "tovaka", 10, 10, 1280, 720), 0);
        QWidget* window = QApplication::topLevelWidgets().value(0);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QString("tovaka"));
        // The host's 1280 x 720 on the offscreen screen (800 wide, windows framed by 2 pixels): as high as asked, as
        // wide as the screen holds with the frame, centred, the frame inside the screen.
        const QRect available = window->screen()->availableGeometry();
        const QMargins frame = window->windowHandle()->frameMargins();
        QCOMPARE(window->size(), QSize(1280, 720).boundedTo(available.size().shrunkBy(frame)));
        QCOMPARE(window->height(), 720);
        QVERIFY(window->width() < 1280);
        QVERIFY(available.contains(window->frameGeometry()));
        QCOMPARE(window->frameGeometry().center(), available.center());
        QVERIFY(window->isVisible());

        QTimer::singleShot(0, window, [window] { window->close(); });
        QCOMPARE(tovaka_app_run(app), 0);
        tovaka_app_destroy(app);
    }
};

int main(int argc, char** argv) {
    TestAppInterface test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_app_interface.moc"
