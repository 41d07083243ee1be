#pragma once

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace tovaka {

// Makes a widget draw nothing while it keeps its place and its input, or draw itself again. A carried tile holds the
// press that carries it: hiding it would end that hold, and the drag's moves and its release would reach no widget.
inline void setDrawnEmpty(QWidget* widget, bool empty) {
    const bool isEmpty = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()) != nullptr;
    if (empty == isEmpty) return;
    if (!empty) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* none = new QGraphicsOpacityEffect(widget);
    none->setOpacity(0);
    widget->setGraphicsEffect(none);
}

}  // namespace tovaka
