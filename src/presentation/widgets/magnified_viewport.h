#pragma once

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <array>

#include "presentation/widgets/edge_fade.h"

namespace tovaka {

// A pannable window around enlarged content: the content keeps its own size and the user drags it in any
// direction (no zooming) until its edges meet the window's edges. It opens at the content's start (the top
// right in right-to-left text, the top left otherwise) and again after the content size changes; edge fades
// in the fade colour show on which sides more content lies.
//
// A drag may begin on any widget of the content; once the pointer has moved beyond the platform's drag
// distance the pan takes over and the pressed widget gets its release far outside its rectangle, so no tap
// fires.
class MagnifiedViewport : public QWidget {
    Q_OBJECT
public:
    // The viewport takes ownership of the child, already laid out at contentSize.
    MagnifiedViewport(QWidget* child, QColor fadeColor, QSize contentSize, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    // Replaces (and deletes) the content.
    void setChild(QWidget* child);

    QColor fadeColor() const { return fadeColor_; }
    void setFadeColor(const QColor& color);

    QSize contentSize() const { return contentSize_; }
    // A different size returns the window to the start position at the next layout.
    void setContentSize(QSize size);

    // The content point at the viewport's top-left corner.
    QPoint scrollOffset() const { return offset_; }
    // Clamped to the content's edges.
    void setScrollOffset(QPoint offset);
    // The content follows a finger that moved by delta.
    void panBy(QPoint delta);
    // The largest offset: how far the content can move in each direction.
    QPoint maximumOffset() const;

    bool isInitialized() const { return initialized_; }
    EdgeFade* fade(EdgeFadeDirection direction) const;

signals:
    void scrollOffsetChanged(QPoint offset);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void layoutContent();
    void applyOffset(QPoint offset);
    void updateFades(bool animated);
    void watch(QObject* object);
    // Press, move and release in global coordinates; true when the event is taken by the pan.
    bool pointerPressed(QWidget* target, QPointF globalPos);
    bool pointerMoved(QPointF globalPos);
    bool pointerReleased();

    QPointer<QWidget> child_;
    QColor fadeColor_;
    QSize contentSize_;
    QPoint offset_;
    bool initialized_ = false;
    std::array<EdgeFade*, 4> fades_{};

    QPointer<QWidget> pressedWidget_;
    bool pressed_ = false;
    bool panning_ = false;
    bool endingPress_ = false;
    QPointF pressGlobal_;
    QPointF lastGlobal_;
    QPoint pressOffset_;
};

}  // namespace tovaka
