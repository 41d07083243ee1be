#include "app_window_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace tovaka {

QRect fitWindowToScreen(QSize requested, const QRect& available, const QMargins& frame) {
    const int roomWidth = available.width() - frame.left() - frame.right();
    const int roomHeight = available.height() - frame.top() - frame.bottom();
    const QSize size(std::max(1, std::min(requested.width(), roomWidth)),
                     std::max(1, std::min(requested.height(), roomHeight)));
    const int outerWidth = size.width() + frame.left() + frame.right();
    const int outerHeight = size.height() + frame.top() + frame.bottom();
    const QPoint outer(available.left() + (available.width() - outerWidth) / 2,
                       available.top() + (available.height() - outerHeight) / 2);
    return QRect(outer + QPoint(frame.left(), frame.top()), size);
}

namespace {

QScreen* screenFor(QPoint near) {
    if (QScreen* screen = QGuiApplication::screenAt(near)) return screen;
    return QGuiApplication::primaryScreen();
}

// Fits the window again when its first exposure shows a frame other than the one it was fitted with (window
// managers that add theirs only once the window is mapped), then goes. Later changes of the frame (a maximised
// window without one, say) are the user's doing and stay.
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget& window, QSize requested, QMargins assumed)
        : QObject(&window), window_(&window), requested_(requested), assumed_(assumed) {
        window.windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose || !window_ || watched != window_->windowHandle())
            return QObject::eventFilter(watched, event);
        QWindow* handle = window_->windowHandle();
        const QMargins frame = handle->frameMargins();
        const Qt::WindowStates state = handle->windowStates();
        const bool placedByUser = state & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
        if (handle->isExposed() && frame != assumed_ && !placedByUser) {
            if (QScreen* screen = handle->screen())
                window_->setGeometry(fitWindowToScreen(requested_, screen->availableGeometry(), frame));
        }
        if (handle->isExposed()) {
            handle->removeEventFilter(this);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> window_;
    QSize requested_;
    QMargins assumed_;
};

}  // namespace

void showFitted(QWidget& window, QSize requested, QPoint near) {
    // The native window first: platforms that know the frame before mapping tell it now.
    window.winId();
    QWindow* handle = window.windowHandle();
    QScreen* screen = screenFor(near);
    if (handle && screen) handle->setScreen(screen);
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    if (screen) {
        window.setGeometry(fitWindowToScreen(requested, screen->availableGeometry(), frame));
    } else {
        window.resize(requested);
    }
    if (handle) new FrameWatch(window, requested, frame);
    window.show();
}

}  // namespace tovaka
