#include "presentation/navigation/router_view.h"

#include <QEvent>
#include <QStackedLayout>
#include <QTimer>

namespace tovaka {

RouterView::RouterView(AppRouter& router, ScreenFactory factory, QWidget* parent)
    : QWidget(parent), router_(router), factory_(std::move(factory)) {
    setObjectName(QStringLiteral("routerView"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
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
    QList<Shown> next;
    qsizetype i = 0;
    // Screens keep their state only while every page beneath them stays too.
    for (; i < pages.size() && i < shown_.size(); ++i) {
        if (shown_[i].key != pages[i].key || !shown_[i].screen) break;
        next.append(shown_[i]);
    }
    for (qsizetype j = i; j < shown_.size(); ++j) {
        if (QWidget* old = shown_[j].screen) {
            stack_->removeWidget(old);
            old->hide();
            retire(old);
        }
    }
    for (; i < pages.size(); ++i) {
        QWidget* screen = factory_(pages[i], this);
        if (!screen) screen = new QWidget;
        // Shown at its final size from the first frame: laid out once, its pictures asked for once.
        screen->setGeometry(contentsRect());
        stack_->addWidget(screen);
        next.append(Shown{pages[i].key, screen});
    }
    shown_ = next;
    if (QWidget* top = currentScreen()) {
        stack_->setCurrentWidget(top);
        top->setFocus();
    }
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
