#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

#include "core/theme/drop_shadow_colors.h"
#include "domain/entities/enums.h"

class QPainter;

namespace tovaka {

// What a tile's box decoration cannot draw: oval borders, the editors' dashed borders, the pressed ring and the
// whole folder shape. Every function draws in the coordinates of `box` (its top-left is the origin of the
// geometry); nothing mirrors for right-to-left text. Strokes use default caps and joins; fills are anti-aliased.
namespace tile_painters {

constexpr qreal dashLength = 8;
constexpr qreal gapLength = 5;
constexpr qreal ringWidth = 6;
// The ring is centred on an outline this far outside the box, so it covers the band from the edge to 6 outside.
constexpr qreal ringOffset = 3;
constexpr QRgb folderShadowColor = drop_shadow_colors::raised;

// The folder's proportions for a tile box.
struct FolderGeometry {
    qreal tabWidth = 0;
    qreal tabHeight = 0;
    qreal flapInset = 0;
    qreal flapTop = 0;
    qreal radius = 0;

    // tab 0.42 W × (0.07 H + 3), flap inset 0.08 W, flap top 0.15 H + 3, radius 16 (4 in the simple style).
    static FolderGeometry forBox(QSizeF size, TileStyle style);

    bool operator==(const FolderGeometry&) const = default;
};

// (w/2, w/2)–(W − w/2, H − w/2): a stroke of width w along it stays inside the box.
QRectF strokeInsetRect(const QRectF& box, qreal strokeWidth);

// Splits every contour of `path` into dashes of `dash` separated by gaps of `gap`, starting with a dash at
// distance 0 of each contour; a contour shorter than a dash is one dash of the whole contour. The dashes are
// open polylines (curves are flattened).
QPainterPath dashPath(const QPainterPath& path, qreal dash = dashLength, qreal gap = gapLength);

// The folder's back outline (tab at the left) and front flap, in box coordinates.
QPainterPath folderBackPath(const QRectF& box, const FolderGeometry& geometry);
QPainterPath folderFlapPath(const QRectF& box, const FolderGeometry& geometry);

// Border of circle and ellipse tiles: the oval inscribed in strokeInsetRect.
void paintSolidOvalBorder(QPainter& painter, const QRectF& box, const QColor& color, qreal width);
void paintDashedOvalBorder(QPainter& painter, const QRectF& box, const QColor& color, qreal width);
// Editors' border of square and rounded tiles: the rounded rectangle of strokeInsetRect with `radius`, dashed.
void paintDashedBorder(QPainter& painter, const QRectF& box, const QColor& color, qreal width, qreal radius);

// Pressed rings, 6 wide, drawn outside the box (the painter must not clip them away).
QPainterPath outerStrokePath(const QRectF& box, qreal radius);
QPainterPath outerCirclePath(const QRectF& box);
QPainterPath outerOvalPath(const QRectF& box);
void paintOuterStroke(QPainter& painter, const QRectF& box, const QColor& color, qreal radius);
void paintOuterCircleStroke(QPainter& painter, const QRectF& box, const QColor& color);
void paintOuterOvalStroke(QPainter& painter, const QRectF& box, const QColor& color);

// The folder shape. `fillColors` run top to bottom, evenly spaced, over the whole box (one colour: flat). An
// outline is stroked only when `outlineWidth` > 0. `outlineOnly` strokes the back outline and the flap and nothing
// else. Otherwise: a shadow unless `flat`, the back filled and stroked, the flap filled with a vertical gradient
// from lerp(white, c, 0.82) to lerp(white, c, 0.92) (c = the first fill colour; c throughout when flat) and
// stroked.
struct FolderShapeStyle {
    QList<QColor> fillColors;
    QColor outlineColor = Qt::transparent;
    qreal outlineWidth = 0;
    bool flat = false;
    bool outlineOnly = false;

    bool operator==(const FolderShapeStyle&) const = default;
};
void paintFolderShape(QPainter& painter, const QRectF& box, const FolderGeometry& geometry,
                      const FolderShapeStyle& style);
// Editors' folder outline: the back outline and the front flap as one path, dashed.
void paintFolderDashedBorder(QPainter& painter, const QRectF& box, const FolderGeometry& geometry, const QColor& color,
                             qreal width);

}  // namespace tile_painters

}  // namespace tovaka
