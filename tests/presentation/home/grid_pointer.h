#pragma once

#include <QPointer>
#include <QWidget>
#include <QtTest>

#include "presentation/home/reorderable_board_grid.h"
#include "support/window_input.h"

namespace tovaka::test {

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
