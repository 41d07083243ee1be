/*
 * Draws the pressed ring of a word tile as its own widget, which ignores the mouse, takes no focus
 * and paints no system background. `set` stores the shape, corner radius and colour and asks for a
 * repaint. `paintEvent` then strokes the outline that matches that shape.
 */
#include "presentation/widgets/word_tile_ring.h"

#include <QPainter>

namespace tovaka {

WordTileRing::WordTileRing(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("word-tile-pressed-ring"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void WordTileRing::set(TileShape shape, qreal radius, const QColor& color) {
    shape_ = shape;
    radius_ = radius;
    color_ = color;
    update();
}

void WordTileRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Insetting the widget's rect by `outset` on every side gives the box the stroke is drawn
    // around. If `outset` were 3, a 100x60 widget would give a 94x54 box.
    const QRectF box = QRectF(rect()).adjusted(outset, outset, -outset, -outset);
    switch (shape_) {
        case TileShape::circle:
            tile_painters::paintOuterCircleStroke(painter, box, color_);
            break;
        case TileShape::ellipse:
            tile_painters::paintOuterOvalStroke(painter, box, color_);
            break;
        // Any other shape, including the default `rounded`, uses the stroke that takes `radius_`.
        default:
            tile_painters::paintOuterStroke(painter, box, color_, radius_);
    }
}

}  // namespace tovaka
