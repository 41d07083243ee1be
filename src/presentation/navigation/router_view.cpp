#include "presentation/navigation/router_view.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace tovaka {

RouterView::RouterView(AppRouter& router, ScreenFactory factory, QWidget* parent)
    : QWidget(parent), router_(router), factory_(std::move(factory)) {
    setObjectName(QStringLiteral("routerView"));
    connect(&router_, &AppRouter::pagesChanged, this, &RouterView::sync);
    sync();
}

QWidget* RouterView::currentScreen() const { return shown_.isEmpty() ? nullptr : shown_.last().screen.data(); }

QList<QWidget*> RouterView::screens() const {
    QList<QWidget*> result;
    for (const Shown& s : shown_) result.append(s.screen.data());
    return result;
}

void RouterView::sync() {
    const QList<RoutePage>& pages = router_.pages();
    QWidget* previousTop = currentScreen();
    // A press held across the change (a hold that opens the editor, a long press on a card) stays with the widget
    // that took it: the screen it lies in stays shown beneath the next one until the press ends, since hiding or
    // deleting that widget would end the press under the finger and hand its release to no one.
    const bool pressHeld = QGuiApplication::mouseButtons() != Qt::NoButton;
    QList<Shown> next;
    qsizetype i = 0;
    // Screens keep their state only while every page beneath them stays too.
    for (; i < pages.size() && i < shown_.size(); ++i) {
        if (shown_[i].key != pages[i].key || !shown_[i].screen) break;
        next.append(shown_[i]);
    }
    for (qsizetype j = i; j < shown_.size(); ++j) {
        QWidget* old = shown_[j].screen;
        if (!old) continue;
        if (pressHeld && old == previousTop) {
            holdUntilRelease(old, true);
            continue;
        }
        old->hide();
        retire(old);
    }
    for (; i < pages.size(); ++i) {
        QWidget* screen = factory_(pages[i], this);
        if (!screen) screen = new QWidget;
        if (screen->parentWidget() != this) screen->setParent(this);
        // Shown at its final size from the first frame: laid out once, its pictures asked for once.
        screen->setGeometry(contentsRect());
        next.append(Shown{pages[i].key, screen});
    }
    shown_ = next;
    QWidget* top = currentScreen();
    for (const Shown& s : std::as_const(shown_)) {
        if (!s.screen || s.screen == top) continue;
        if (pressHeld && s.screen == previousTop)
            holdUntilRelease(s.screen, false);
        else if (!held_.contains(s.screen))
            s.screen->hide();
    }
    if (top) {
        top->setGeometry(contentsRect());
        top->raise();
        top->show();
        top->setFocus();
        held_.removeAll(top);
    }
}

void RouterView::holdUntilRelease(QWidget* screen, bool retireAfter) {
    if (!held_.contains(screen)) held_.append(screen);
    if (retireAfter && !heldToRetire_.contains(screen)) heldToRetire_.append(screen);
    // The next screen covers it whole meanwhile, whatever its own background.
    if (QWidget* top = currentScreen(); top && top != screen && !top->autoFillBackground()) {
        top->setAutoFillBackground(true);
        filledWhileHeld_ = top;
    }
    if (!watchingRelease_) {
        watchingRelease_ = true;
        qApp->installEventFilter(this);
    }
}

void RouterView::releaseHeld() {
    if (watchingRelease_) {
        qApp->removeEventFilter(this);
        watchingRelease_ = false;
    }
    if (filledWhileHeld_) {
        filledWhileHeld_->setAutoFillBackground(false);
        filledWhileHeld_ = nullptr;
    }
    QWidget* top = currentScreen();
    const QList<QPointer<QWidget>> held = std::exchange(held_, {});
    const QList<QPointer<QWidget>> toRetire = std::exchange(heldToRetire_, {});
    for (const QPointer<QWidget>& screen : held) {
        if (!screen || screen == top) continue;
        screen->hide();
        if (toRetire.contains(screen)) retire(screen);
    }
}

void RouterView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (const Shown& s : std::as_const(shown_))
        if (s.screen) s.screen->setGeometry(contentsRect());
    for (const QPointer<QWidget>& screen : std::as_const(held_))
        if (screen) screen->setGeometry(contentsRect());
}

void RouterView::retire(QWidget* screen) {
    QWidget* frameSource = window();
    if (!frameSource->isVisible() || !screen->property(handsOnWidgetsProperty).toBool()) {
        screen->deleteLater();
        return;
    }
    retired_.append(screen);
    if (watchedWindow_ != frameSource) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = frameSource;
        frameSource->installEventFilter(this);
    }
    // Should no frame come, the screen goes all the same.
    QTimer::singleShot(500, this, &RouterView::dropRetired);
}

bool RouterView::eventFilter(QObject* watched, QEvent* event) {
    if (watchingRelease_ && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::TouchEnd ||
                             event->type() == QEvent::TouchCancel)) {
        // After the release has reached the widget that held the press.
        if (QGuiApplication::mouseButtons() == Qt::NoButton)
            QTimer::singleShot(0, this, [self = QPointer<RouterView>(this)] {
                if (self && QGuiApplication::mouseButtons() == Qt::NoButton) self->releaseHeld();
            });
    }
    if (watched == watchedWindow_ && event->type() == QEvent::UpdateRequest && !retired_.isEmpty()) {
        // Two turns later: after this frame and after the work its painting queues (a new screen takes the
        // widgets it reuses then).
        QMetaObject::invokeMethod(
            this,
            [self = QPointer<RouterView>(this)] {
                if (self) QMetaObject::invokeMethod(self, &RouterView::dropRetired, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void RouterView::dropRetired() {
    for (const QPointer<QWidget>& screen : std::exchange(retired_, {}))
        if (screen) screen->deleteLater();
}

}  // namespace tovaka
