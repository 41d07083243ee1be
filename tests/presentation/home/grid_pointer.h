#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QtTest>

#include "presentation/home/reorderable_board_grid.h"

namespace tovaka::test {

// One finger on a window, as the platform delivers it: the press goes to the widget under it, and every move and
// the release go to that same widget until the finger lifts.
class Finger {
public:
    explicit Finger(QWidget& window) : window_(window) {}

    void press(QPoint inWindow) {
        QWidget* under = window_.childAt(inWindow);
        target_ = under ? under : &window_;
        send(QEvent::MouseButtonPress, inWindow, Qt::LeftButton, Qt::LeftButton);
    }
    void move(QPoint inWindow) { send(QEvent::MouseMove, inWindow, Qt::NoButton, Qt::LeftButton); }
    void release(QPoint inWindow) { send(QEvent::MouseButtonRelease, inWindow, Qt::LeftButton, Qt::NoButton); }

    // Moves in steps of at most 8 pixels, as a real pointer reports its way.
    void glide(QPoint from, QPoint to) {
        const QPoint delta = to - from;
        const int steps = std::max(1, static_cast<int>(std::ceil(QLineF(from, to).length() / 8)));
        for (int i = 1; i <= steps; ++i) move(from + delta * i / steps);
    }

    QWidget* target() const { return target_; }

private:
    void send(QEvent::Type type, QPoint inWindow, Qt::MouseButton button, Qt::MouseButtons buttons) {
        if (!target_) return;
        const QPointF local = target_->mapFrom(&window_, inWindow);
        QMouseEvent event(type, local, window_.mapToGlobal(QPointF(inWindow)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target_, &event);
    }

    QWidget& window_;
    QPointer<QWidget> target_;
};

// The centre of a widget in its window's coordinates.
inline QPoint centreIn(QWidget& window, const QWidget* widget) {
    return widget->mapTo(&window, widget->rect().center());
}

// Lifts the card under `at` (the grid holds for no time), carries it to `to` and drops it there.
inline bool dragBoard(QWidget& window, ReorderableBoardGrid& source, QPoint at, QPoint to) {
    Finger finger(window);
    finger.press(at);
    if (!QTest::qWaitFor([&source] { return source.isDragging(); })) return false;
    finger.glide(at, to);
    finger.release(to);
    return true;
}

}  // namespace tovaka::test
