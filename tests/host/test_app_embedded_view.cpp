#include <QApplication>
#include <QFontDatabase>
#include <QWidget>
#include <QtTest>

#include "app_api.h"
#include "common/platform_services.h"

// The entry points for a host that keeps its own window and message loop (the Windows program), driven as that
// host drives them, on a screen at 150 %. The library makes its own application object, so this test has its own
// main and one runtime for all steps.
class TestAppEmbeddedView : public QObject {
    Q_OBJECT
    QTemporaryDir appData_;
    TovakaApp* app_ = nullptr;
    int frames_ = 0;

    int closeRequests_ = 0;

    static void countFrame(void* context) { ++static_cast<TestAppEmbeddedView*>(context)->frames_; }
    static void countCloseRequest(void* context) { ++static_cast<TestAppEmbeddedView*>(context)->closeRequests_; }
    QWidget* view() const { return QApplication::topLevelWidgets().value(0); }

private Q_SLOTS:
    void initTestCase() {
        const QByteArray folder = appData_.path().toUtf8();
        const char* args[] = {"--data-dir", folder.constData()};
        const QByteArray dataDir = (qEnvironmentVariable("TOVAKA_TEST_BIN_DIR") + "/data").toUtf8();
        app_ = tovaka_app_create(dataDir.constData(), 2, args);
        QVERIFY(app_);
    }

    void viewNeedsTheServices() {
        QCOMPARE(tovaka_app_view_native_handle(app_), uintptr_t(0));
        QCOMPARE(tovaka_app_create_view(app_, 0, 1920, 1080), -1);
        for (const char* name : kPlatformServiceOrder) QCOMPARE(tovaka_app_register_service(app_, name), 0);
        QCOMPARE(tovaka_app_on_next_frame(app_, &countFrame, this), -1);  // no view yet
    }

    void viewIsBuiltHiddenAtTheSizeInDevicePixels() {
        QCOMPARE(tovaka_app_create_view(app_, 0, 1920, 1080), 0);
        QWidget* root = view();
        QVERIFY(root);
        QVERIFY(!root->isVisible());
        QCOMPARE(root->size() * root->devicePixelRatioF(), QSize(1920, 1080));
        QVERIFY(root->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(tovaka_app_view_native_handle(app_), uintptr_t(root->winId()));
        QVERIFY(tovaka_app_view_native_handle(app_) != 0);
        // One view per runtime, whichever way it was asked for.
        QCOMPARE(tovaka_app_create_view(app_, 0, 1920, 1080), -1);
        QCOMPARE(tovaka_app_show(app_, "tovaka", 10, 10, 1280, 720), -1);
    }

    void aHiddenViewDoesNotHoldTheHostBack() {
        QCOMPARE(tovaka_app_on_next_frame(app_, &countFrame, this), 0);
        QCOMPARE(frames_, 0);  // from the event loop, not from within the call
        QTRY_COMPARE(frames_, 1);
        QCoreApplication::processEvents();
        QCOMPARE(frames_, 1);  // once
    }

    void redrawShowsTheViewAndItsNextFrameIsReported() {
        QCOMPARE(tovaka_app_on_next_frame(app_, &countFrame, this), 0);
        tovaka_app_redraw_view(app_);
        QVERIFY(view()->isVisible());
        QTRY_COMPARE(frames_, 2);
        QCoreApplication::processEvents();
        QCOMPARE(frames_, 2);
    }

    void windowMessagesAreNotConsumedOutsideWindows() {
        intptr_t result = 7;
        QCOMPARE(tovaka_app_offer_window_message(app_, 0, 0x001D, 0, 0, &result), 0);
        QCOMPARE(result, intptr_t(7));
    }

    void reloadingSystemFontsKeepsTheBundledOnes() {
        QSignalSpy changed(qApp, &QGuiApplication::fontDatabaseChanged);
        tovaka_app_reload_system_fonts(app_);
        QVERIFY(changed.count() >= 1);
        QVERIFY(QFontDatabase::hasFamily(QStringLiteral("Heebo")));
        QVERIFY(QFontDatabase::hasFamily(QStringLiteral("Suez One")));
    }

    // Leaving the app (the exit dialog closes every window) must reach the host, whose own loop would otherwise run
    // on with an empty window.
    void leavingTheAppAsksTheHostToClose() {
        QVERIFY(view()->isVisible());
        QCOMPARE(tovaka_app_on_close_request(app_, &countCloseRequest, this), 0);
        QApplication::closeAllWindows();
        QCOMPARE(closeRequests_, 0);  // from the event loop, not from within the close
        QTRY_COMPARE(closeRequests_, 1);
        QVERIFY(view()->isVisible());

        // Without a handler the view closes itself, as in a window of its own.
        QCOMPARE(tovaka_app_on_close_request(app_, nullptr, nullptr), 0);
        QApplication::closeAllWindows();
        QVERIFY(!view()->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(closeRequests_, 1);
    }

    void cleanupTestCase() {
        tovaka_app_destroy(app_);
        app_ = nullptr;
    }
};

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "1.5");
    TestAppEmbeddedView test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_app_embedded_view.moc"
