/*
 * Exposes the C interface by forwarding each call to the AppInstance held in an opaque handle,
 * reporting failures on standard error and returning -1 or NULL. The host calls create, registers
 * each service, then show or create_view, then run, and destroy last; view calls return early or
 * -1 until a root window exists. Device-pixel placements from the host become Qt's logical pixels
 * through the screen nearest the point. A next-frame watch and a close-request handler let a host
 * with its own message loop pace the view and end it.
 */
#include "app_api.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "app_instance.h"

// Deleting this handle destroys the instance and, with it, the Qt application.
struct TovakaApp {
    std::unique_ptr<tovaka::AppInstance> instance;
};

namespace {
void reportError(const char* where, const QString& message) {
    std::fprintf(stderr, "tovaka: %s: %s\n", where, message.toLocal8Bit().constData());
}

// Screens keep their logical top-left at their device-pixel top-left; only sizes are divided by the scale factor.
QRect devicePixelGeometry(const QScreen* screen) {
    // Example: a screen at (1920, 0), logically 1280 × 720 with ratio 1.5, gives (1920, 0) with
    // size 1920 × 1080.
    const QRect logical = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    return {logical.topLeft(), QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio))};
}

// The screen that holds the device-pixel point, else the nearest one.
QScreen* screenNearest(const QPoint& point) {
    // The primary screen is the answer when no screen is listed; -1 marks that no distance has
    // been measured yet.
    QScreen* nearest = QGuiApplication::primaryScreen();
    qint64 nearestDistance = -1;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = devicePixelGeometry(screen);
        const qint64 dx = point.x() < area.left()    ? area.left() - point.x()
                          : point.x() > area.right() ? point.x() - area.right()
                                                     : 0;
        const qint64 dy = point.y() < area.top()      ? area.top() - point.y()
                          : point.y() > area.bottom() ? point.y() - area.bottom()
                                                      : 0;
        // Squared distance needs no square root, and qint64 holds the square of any int
        // difference. A point inside a screen scores 0, so the first screen that contains it wins,
        // because later ones must score strictly less.
        const qint64 distance = dx * dx + dy * dy;
        if (nearestDistance < 0 || distance < nearestDistance) {
            nearest = screen;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// Calls back once after the view's next paint. A view whose window is not on screen cannot paint, and its host
// waits for this call to put it on screen, so then it comes at the next turn of the event loop instead.
class NextFrameWatch : public QObject {
public:
    NextFrameWatch(QWidget* view, void (*callback)(void*), void* context)
        : QObject(view), view_(view), callback_(callback), context_(context) {
        view->installEventFilter(this);
        // Runs once, after construction, from the event loop; an unexposed window will never
        // paint, so the callback fires at once.
        QTimer::singleShot(0, this, [this] {
            const QWindow* window = view_ ? view_->windowHandle() : nullptr;
            if (!window || !window->isExposed()) fire();
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // After the paint, not inside it: the host may show or move windows in the callback.
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(this, &NextFrameWatch::fire, Qt::QueuedConnection);
        return false;
    }

private:
    void fire() {
        // Both the timer and a paint, or two paints, may reach here; only the first calls back.
        if (fired_) return;
        fired_ = true;
        if (view_) view_->removeEventFilter(this);
        callback_(context_);
        // Deferred because fire runs inside a call on this very object.
        deleteLater();
    }

    // Guarded so that a view destroyed before firing is not touched.
    QPointer<QWidget> view_;
    void (*callback_)(void*);
    void* context_;
    bool fired_ = false;
};
}  // namespace

extern "C" {

int tovaka_app_api_version(void) { return TOVAKA_APP_API_VERSION; }

TovakaApp* tovaka_app_create(const char* data_dir, int argc, const char* const* argv) {
    // argc 0 with a null argv is accepted.
    if (!data_dir || argc < 0 || (argc > 0 && !argv)) {
        reportError("create", QStringLiteral("invalid arguments"));
        return nullptr;
    }
    QStringList arguments;
    // A null argument becomes an empty text, so later arguments keep their positions.
    for (int i = 0; i < argc; ++i) arguments << QString::fromUtf8(argv[i] ? argv[i] : "");
    QString error;
    auto instance = tovaka::AppInstance::create(QString::fromUtf8(data_dir), arguments, &error);
    if (!instance) {
        reportError("create", error);
        return nullptr;
    }
    return new TovakaApp{std::move(instance)};
}

int tovaka_app_register_service(TovakaApp* app, const char* name) {
    if (!app || !name) return -1;
    QString error;
    if (!app->instance->registerService(QString::fromUtf8(name), &error)) {
        reportError("register service", error);
        return -1;
    }
    return 0;
}

int tovaka_app_show(TovakaApp* app, const char* title, int x, int y, int width, int height) {
    if (!app) return -1;
    QString error;
    if (!app->instance->show(QString::fromUtf8(title ? title : ""), x, y, width, height, &error)) {
        reportError("show", error);
        return -1;
    }
    return 0;
}

int tovaka_app_run(TovakaApp* app) {
    // 1 is the exit code when there is no runtime.
    if (!app) return 1;
    return app->instance->run();
}

void tovaka_app_destroy(TovakaApp* app) { delete app; }

int tovaka_app_screen_dpi(TovakaApp* app, int x, int y) {
    if (!app) return 0;
    const QScreen* screen = screenNearest(QPoint(x, y));
    // Examples: ratio 1.25 gives 120, ratio 1.5 gives 144; with no screen at all the answer is 96.
    return screen ? static_cast<int>(std::lround(96.0 * screen->devicePixelRatio())) : 96;
}

int tovaka_app_show_pixels(TovakaApp* app, const char* title, int x, int y, int width, int height) {
    if (!app) return -1;
    const QScreen* screen = screenNearest(QPoint(x, y));
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    // Only the offset from the screen's origin is scaled, because the origin is shared by both
    // coordinate systems. Example: origin (1920, 0), ratio 2, x 2920 gives 1920 + 500 = 2420;
    // width 1600 gives 800.
    const int logicalX = origin.x() + qRound((x - origin.x()) / ratio);
    const int logicalY = origin.y() + qRound((y - origin.y()) / ratio);
    return tovaka_app_show(app, title, logicalX, logicalY, qRound(width / ratio), qRound(height / ratio));
}

int tovaka_app_create_view(TovakaApp* app, uintptr_t parent, int width, int height) {
    if (!app) return -1;
    QString error;
    if (!app->instance->createView(static_cast<WId>(parent), width, height, &error)) {
        reportError("create view", error);
        return -1;
    }
    return 0;
}

uintptr_t tovaka_app_view_native_handle(TovakaApp* app) {
    QWidget* view = app ? app->instance->rootWindow() : nullptr;
    // winId() creates the native window if none exists yet.
    return view ? static_cast<uintptr_t>(view->winId()) : 0;
}

int tovaka_app_on_next_frame(TovakaApp* app, void (*callback)(void*), void* context) {
    QWidget* view = app ? app->instance->rootWindow() : nullptr;
    if (!view || !callback) return -1;
    // The watch is owned by the view and deletes itself after firing; if the view goes first, the
    // watch goes with it and the callback is never made.
    new NextFrameWatch(view, callback, context);
    return 0;
}

void tovaka_app_redraw_view(TovakaApp* app) {
    QWidget* view = app ? app->instance->rootWindow() : nullptr;
    if (!view) return;
    if (!view->isVisible()) view->show();
    view->update();
}

int tovaka_app_offer_window_message(TovakaApp* app, uintptr_t window, unsigned message, uintptr_t wparam,
                                    intptr_t lparam, intptr_t* result) {
    if (!app) return 0;
#ifdef Q_OS_WIN
    // Native event filters of the runtime see the host's window as they would see one of Qt's own.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return 0;
    MSG msg{};
    msg.hwnd = reinterpret_cast<HWND>(window);
    msg.message = message;
    msg.wParam = static_cast<WPARAM>(wparam);
    msg.lParam = static_cast<LPARAM>(lparam);
    qintptr filterResult = 0;
    // True only when a native event filter consumed the message; its result is then passed back to
    // the host.
    if (!dispatcher->filterNativeEvent(QByteArrayLiteral("windows_generic_MSG"), &msg, &filterResult)) return 0;
    if (result) *result = static_cast<intptr_t>(filterResult);
    return 1;
#else
    Q_UNUSED(window);
    Q_UNUSED(message);
    Q_UNUSED(wparam);
    Q_UNUSED(lparam);
    Q_UNUSED(result);
    return 0;
#endif
}

void tovaka_app_reload_system_fonts(TovakaApp* app) {
    if (!app) return;
    // Qt has no public call to re-read the system's fonts, but removing any application font empties its font
    // database, which then reads them anew. A bundled file registered once more and removed again does that and
    // leaves every font that others registered in place.
    const QDir fonts(app->instance->dataDir() + QStringLiteral("/assets/fonts"));
    const QStringList files = fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files);
    // Only the first bundled file is used. With no file, or a failed registration, id is -1 and
    // nothing is removed, but the widgets are still told below.
    const int id = files.isEmpty() ? -1 : QFontDatabase::addApplicationFont(fonts.filePath(files.first()));
    if (id >= 0) QFontDatabase::removeApplicationFont(id);
    for (QWidget* widget : QApplication::allWidgets()) {
        // Each widget gets the font-change event so that it resolves its fonts again.
        QEvent changed(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(widget, &changed);
    }
}

int tovaka_app_on_close_request(TovakaApp* app, void (*callback)(void*), void* context) {
    if (!app) return -1;
    // Callback and context are captured by value; each call replaces the previous handler.
    if (callback)
        app->instance->setCloseRequestHandler([callback, context] { callback(context); });
    else
        app->instance->setCloseRequestHandler({});
    return 0;
}

}  // extern "C"
