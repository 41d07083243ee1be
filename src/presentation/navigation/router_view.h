#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "presentation/navigation/app_router.h"

namespace tovaka {

// Shows the router's pages: the top one visible, the ones beneath kept alive with their state. A page whose key
// and depth stay the same keeps its screen; every other screen is built anew and the old one deleted. A screen
// that hands widgets on to the next one (it sets `handsOnWidgetsProperty`) is hidden at once and deleted only after
// the window's next frame, so that the next screen can take them out of the way of that frame. A screen that holds a
// press when it is left stays shown beneath the next one until the press ends.
class RouterView : public QWidget {
    Q_OBJECT
public:
    // Builds the screen of a page as a child of `host`, the widget it will fill, so that it is built in the
    // window's size class rather than in a passing one of its own.
    using ScreenFactory = std::function<QWidget*(const RoutePage&, QWidget* host)>;

    RouterView(AppRouter& router, ScreenFactory factory, QWidget* parent = nullptr);

    static constexpr const char* handsOnWidgetsProperty = "routerHandsOnWidgets";

    // The shown screen, or nothing before the first page.
    QWidget* currentScreen() const;
    QList<QWidget*> screens() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void retire(QWidget* screen);
    void dropRetired();
    // Keeps a screen left during a held press shown until the press ends; then it is hidden, and retired when it
    // is no longer a page.
    void holdUntilRelease(QWidget* screen, bool retireAfter);
    void releaseHeld();

    struct Shown {
        QString key;
        QPointer<QWidget> screen;
    };

    AppRouter& router_;
    ScreenFactory factory_;
    QList<Shown> shown_;
    QList<QPointer<QWidget>> held_;
    QList<QPointer<QWidget>> heldToRetire_;
    QPointer<QWidget> filledWhileHeld_;
    bool watchingRelease_ = false;
    QList<QPointer<QWidget>> retired_;
    QPointer<QWidget> watchedWindow_;
};

}  // namespace tovaka
