#pragma once

#include <QApplication>
#include <QLineF>
#include <QPointer>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <cmath>

namespace tovaka::test {

// Input as the platform delivers it: every event enters through the top-level window, and Qt decides which widget
// gets it (the widget under the pointer for a press, the widget that holds the press for its moves and release).
// A widget that is hidden, deleted or reparented while it holds a press then loses the press exactly as in the
// program, which events sent straight to a widget never show.

// The window that holds `widget`, shown and exposed, ready for input.
inline QWindow* inputWindow(QWidget& widget) {
    QWidget* top = widget.window();
    if (!top->isVisible()) top->show();
    QWindow* window = top->windowHandle();
    if (window && !window->isExposed()) (void)QTest::qWaitForWindowExposed(window);
    return window;
}

// A position inside `widget` in the coordinates of its window.
inline QPoint inWindowOf(const QWidget& widget, QPointF local) {
    return widget.mapTo(widget.window(), local.toPoint());
}
inline QPoint centreInWindow(const QWidget& widget) { return inWindowOf(widget, QRectF(widget.rect()).center()); }

// One mouse pointer (the left button) on a window. Positions are in the coordinates of the widget given at
// construction, usually the top-level widget itself.
class Finger {
public:
    explicit Finger(QWidget& surface) : surface_(&surface) {}

    void press(QPoint at) {
        QWindow* window = handle();
        if (!window) return;
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, toWindow(at));
        down_ = true;
    }
    void move(QPoint to) {
        QWindow* window = handle();
        if (!window) return;
        QTest::mouseMove(window, toWindow(to));
    }
    void release(QPoint at) {
        QWindow* window = handle();
        if (!window) return;
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, toWindow(at));
        down_ = false;
    }
    void click(QPoint at) {
        press(at);
        release(at);
    }

    // Moves in steps of at most `step` pixels, as a real pointer reports its way.
    void glide(QPoint from, QPoint to, double step = 8) {
        const QPoint delta = to - from;
        const int steps = std::max(1, static_cast<int>(std::ceil(QLineF(from, to).length() / step)));
        for (int i = 1; i <= steps; ++i) move(from + delta * i / steps);
    }

    // Press, hold for `holdMs` (timers run), glide to `to` and release there.
    void drag(QPoint from, QPoint to, int holdMs) {
        press(from);
        QTest::qWait(holdMs);
        glide(from, to);
        release(to);
    }

    bool isDown() const { return down_; }

    // A press that was never released would leave the test library's button state pressed for the next test.
    ~Finger() {
        if (down_ && surface_) release(last_);
    }

private:
    QWindow* handle() { return surface_ ? inputWindow(*surface_) : nullptr; }
    QPoint toWindow(QPoint at) {
        last_ = at;
        return surface_->isWindow() ? at : surface_->mapTo(surface_->window(), at);
    }

    QPointer<QWidget> surface_;
    QPoint last_;
    bool down_ = false;
};

// One notch of a mouse wheel (120 = one notch; positive: away from the user) at `at` in `surface`'s coordinates,
// sent to the window, which hands it to the widget under the pointer and, when that one ignores it, its parents.
inline void wheel(QWidget& surface, QPoint at, int angleDeltaY, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWindow* window = inputWindow(surface);
    if (!window) return;
    const QPoint inWindow = surface.isWindow() ? at : surface.mapTo(surface.window(), at);
    QWheelEvent event(QPointF(inWindow), window->mapToGlobal(QPointF(inWindow)), QPoint(), QPoint(0, angleDeltaY),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized,
                      QPointingDevice::primaryPointingDevice());
    QSpontaneKeyEvent::setSpontaneous(&event);
    // notify(), not sendEvent(): sendEvent() marks the event as the program's own, and Qt hands such a wheel to
    // no parent, so a wheel over a scroll area's content would never reach the scroll area.
    qApp->notify(window, &event);
    QApplication::processEvents();
}

// A touch screen of the test's own, for gestures that the program reads as fingers.
inline QPointingDevice* touchScreen() {
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

// One finger on the test's touch screen, as Finger is one mouse pointer: each touch enters through the window, and
// what no widget takes as touch reaches the widgets as the mouse events Qt makes of it.
class TouchFinger {
public:
    explicit TouchFinger(QWidget& surface) : surface_(&surface) {}

    void press(QPoint at) {
        QWindow* window = handle();
        if (!window) return;
        QTest::touchEvent(window, touchScreen()).press(0, toWindow(at), window);
        down_ = true;
    }
    void move(QPoint to) {
        QWindow* window = handle();
        if (!window) return;
        QTest::touchEvent(window, touchScreen()).move(0, toWindow(to), window);
    }
    void release(QPoint at) {
        QWindow* window = handle();
        if (!window) return;
        QTest::touchEvent(window, touchScreen()).release(0, toWindow(at), window);
        down_ = false;
    }
    void click(QPoint at) {
        press(at);
        release(at);
    }
    void glide(QPoint from, QPoint to, double step = 8) {
        const QPoint delta = to - from;
        const int steps = std::max(1, static_cast<int>(std::ceil(QLineF(from, to).length() / step)));
        for (int i = 1; i <= steps; ++i) move(from + delta * i / steps);
    }

    bool isDown() const { return down_; }

    ~TouchFinger() {
        if (down_ && surface_) release(last_);
    }

private:
    QWindow* handle() { return surface_ ? inputWindow(*surface_) : nullptr; }
    QPoint toWindow(QPoint at) {
        last_ = at;
        return surface_->isWindow() ? at : surface_->mapTo(surface_->window(), at);
    }

    QPointer<QWidget> surface_;
    QPoint last_;
    bool down_ = false;
};

// The mouse pointer or the finger, as a test's data row chooses, for gestures that both must drive alike.
class Pointer {
public:
    Pointer(QWidget& surface, bool touch) : mouse_(surface), finger_(surface), touch_(touch) {}

    void press(QPoint at) { touch_ ? finger_.press(at) : mouse_.press(at); }
    void move(QPoint to) { touch_ ? finger_.move(to) : mouse_.move(to); }
    void release(QPoint at) { touch_ ? finger_.release(at) : mouse_.release(at); }
    void click(QPoint at) { touch_ ? finger_.click(at) : mouse_.click(at); }
    void glide(QPoint from, QPoint to) { touch_ ? finger_.glide(from, to) : mouse_.glide(from, to); }

private:
    Finger mouse_;
    TouchFinger finger_;
    bool touch_;
};

}  // namespace tovaka::test
