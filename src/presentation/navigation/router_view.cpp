#include "presentation/navigation/router_view.h"

#include <QStackedLayout>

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
            old->deleteLater();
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

}  // namespace tovaka
