/*
 * Draws the tile decorations a plain box cannot: oval and dashed borders, pressed rings outside
 * the box and a two-part folder. Paths are built at the origin from a FolderGeometry sized by
 * forBox() and then translated to the box. Every stroke goes through strokePath(), which saves and
 * restores the painter, so callers keep their pen, brush and hints. Dashed borders pass through
 * dashPath(), which measures each flattened contour and cuts it with cutPolyline().
 * paintFolderShape() layers shadow, back, back outline, flap and flap outline in that order, so
 * the flap covers the back.
 */
#include "presentation/widgets/tile_painters.h"

#include <QLineF>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "core/theme/color_math.h"
#include "core/theme/tile_style_spec.h"

namespace tovaka::tile_painters {

namespace {

// Fractions of the box's width or height; folderExtra and the radii are in pixels.
constexpr qreal tabWidthFactor = 0.42;
constexpr qreal tabHeightFactor = 0.07;
constexpr qreal flapInsetFactor = 0.08;
constexpr qreal flapTopFactor = 0.15;
constexpr qreal folderExtra = 3;
constexpr qreal tovakaFolderRadius = 16;
constexpr qreal simpleFolderRadius = 4;
constexpr qreal tabCornerFactor = 0.7;
constexpr qreal flapCornerFactor = 0.8;
constexpr double flapTopTint = 0.82;
constexpr double flapBottomTint = 0.92;

// A point 10 above the centre, (0, −10) relative, gives atan2(10, 0) = 90 degrees; a point to its
// right gives 0.
qreal degrees(QPointF from, QPointF centre) {
    // Qt's angles run counter-clockwise on screen, with y growing downwards.
    return qRadiansToDegrees(std::atan2(-(from.y() - centre.y()), from.x() - centre.x()));
}

// A circular arc of `radius`, clockwise on screen, from the current point to `end` (the shorter one).
void arcClockwiseTo(QPainterPath& path, qreal radius, QPointF end) {
    const QPointF start = path.currentPosition();
    const QPointF chord = end - start;
    const qreal length = std::hypot(chord.x(), chord.y());
    // A zero radius or coinciding ends degrade to a straight segment.
    if (radius <= 0 || length <= 0) {
        path.lineTo(end);
        return;
    }
    // A radius under half the chord cannot reach both ends, so it is raised to half the chord,
    // which gives a half circle centred on the chord.
    const qreal r = std::max(radius, length / 2);
    // `h` is the distance from the chord's midpoint to the centre, clamped at zero against
    // rounding.
    const qreal h = std::sqrt(std::max<qreal>(0, r * r - length * length / 4));
    const QPointF unit = chord / length;
    // Clockwise on screen keeps the centre on the right of the direction of travel.
    const QPointF centre = (start + end) / 2 + QPointF(-unit.y(), unit.x()) * h;
    const qreal from = degrees(start, centre);
    // The sweep is brought into (−360, 0], clockwise in Qt's angles: from 90 to 0 gives −90, while
    // from 0 to 90 gives 90 − 360 = −270.
    qreal sweep = degrees(end, centre) - from;
    while (sweep > 0) sweep -= 360;
    while (sweep <= -360) sweep += 360;
    // The square bounding the circle of radius r around the centre, as arcTo() expects.
    path.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), from, sweep);
}

QPen plainPen(const QColor& color, qreal width) {
    QPen pen(color, width);
    // Default caps and joins of a plain stroke.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void strokePath(QPainter& painter, const QPainterPath& path, const QColor& color, qreal width) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(plainPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

// Cuts [from, to] out of a polyline measured from its first point.
QPolygonF cutPolyline(const QPolygonF& line, const std::vector<qreal>& distances, qreal from, qreal to) {
    QPolygonF piece;
    for (qsizetype i = 1; i < line.size(); ++i) {
        const qreal a = distances[size_t(i - 1)];
        const qreal b = distances[size_t(i)];
        // Zero-length segments are skipped, which also keeps the divisions below from dividing by
        // zero.
        if (b < from || a > to || b <= a) continue;
        const QLineF segment(line[i - 1], line[i]);
        // E.g. a segment spanning distances 10 to 20, cut at [12, 30], gives t0 = 0.2 and t1 = 1.
        const qreal t0 = std::clamp((from - a) / (b - a), 0.0, 1.0);
        const qreal t1 = std::clamp((to - a) / (b - a), 0.0, 1.0);
        // Only the first overlapping segment adds its start point; later ones join at the shared
        // vertex.
        if (piece.isEmpty()) piece.append(segment.pointAt(t0));
        piece.append(segment.pointAt(t1));
    }
    return piece;
}

}  // namespace

// For a 100×80 box: the tab is 42 wide and 0.07·80 + 3 = 8.6 high, the flap inset is 8, the flap
// top is 0.15·80 + 3 = 15, and the radius is 16 or 4.
FolderGeometry FolderGeometry::forBox(QSizeF size, TileStyle style) {
    return FolderGeometry{
        .tabWidth = tabWidthFactor * size.width(),
        .tabHeight = tabHeightFactor * size.height() + folderExtra,
        .flapInset = flapInsetFactor * size.width(),
        .flapTop = flapTopFactor * size.height() + folderExtra,
        .radius = style == TileStyle::simple ? simpleFolderRadius : tovakaFolderRadius,
    };
}

QRectF strokeInsetRect(const QRectF& box, qreal strokeWidth) {
    const qreal half = strokeWidth / 2;
    return box.adjusted(half, half, -half, -half);
}

QPainterPath dashPath(const QPainterPath& path, qreal dash, qreal gap) {
    QPainterPath result;
    // A non-positive dash would never advance the loop below, so it gives an empty path.
    if (dash <= 0) return result;
    for (const QPolygonF& contour : path.toSubpathPolygons()) {
        if (contour.size() < 2) continue;
        // distances[i] is the length along the contour up to point i, so distances.back() is the
        // whole length.
        std::vector<qreal> distances(size_t(contour.size()), 0);
        for (qsizetype i = 1; i < contour.size(); ++i)
            distances[size_t(i)] = distances[size_t(i - 1)] + QLineF(contour[i - 1], contour[i]).length();
        const qreal length = distances.back();
        bool draw = true;
        for (qreal distance = 0; distance < length;) {
            const qreal step = draw ? dash : gap;
            // The last dash or gap is cut at the contour's end.
            const qreal end = std::min(distance + step, length);
            if (draw) {
                const QPolygonF piece = cutPolyline(contour, distances, distance, end);
                if (piece.size() >= 2) result.addPolygon(piece);
            }
            distance = end;
            draw = !draw;
        }
    }
    return result;
}

// Traced clockwise from just right of the top-left corner: along the tab top, round a smaller
// corner down the tab's right side, across at tabHeight, then round the body's other corners and
// back up the left edge.
QPainterPath folderBackPath(const QRectF& box, const FolderGeometry& g) {
    const qreal w = box.width();
    const qreal h = box.height();
    const qreal r = g.radius;
    const qreal tr = tabCornerFactor * r;
    QPainterPath path;
    path.moveTo(r, 0);
    path.lineTo(g.tabWidth - tr, 0);
    arcClockwiseTo(path, tr, {g.tabWidth, tr});
    path.lineTo(g.tabWidth, g.tabHeight);
    path.lineTo(w - r, g.tabHeight);
    arcClockwiseTo(path, r, {w, g.tabHeight + r});
    path.lineTo(w, h - r);
    arcClockwiseTo(path, r, {w - r, h});
    path.lineTo(r, h);
    arcClockwiseTo(path, r, {0, h - r});
    path.lineTo(0, r);
    arcClockwiseTo(path, r, {r, 0});
    path.closeSubpath();
    return path.translated(box.topLeft());
}

// The flap's corners are 0.8 of the back's radius, and its top starts at (flapInset, flapTop), so
// the tab and a strip of the back above the flap stay visible.
QPainterPath folderFlapPath(const QRectF& box, const FolderGeometry& g) {
    const qreal w = box.width();
    const qreal h = box.height();
    const qreal r = flapCornerFactor * g.radius;
    const qreal fx = g.flapInset;
    const qreal fy = g.flapTop;
    QPainterPath path;
    path.moveTo(fx + r, fy);
    path.lineTo(w - r, fy);
    arcClockwiseTo(path, r, {w, fy + r});
    path.lineTo(w, h - r);
    arcClockwiseTo(path, r, {w - r, h});
    path.lineTo(r, h);
    arcClockwiseTo(path, r, {0, h - r});
    // A straight slant from the bottom-left corner up to the inset top gives the flap a leaning
    // left side.
    path.lineTo(fx, fy + r);
    arcClockwiseTo(path, r, {fx + r, fy});
    path.closeSubpath();
    return path.translated(box.topLeft());
}

void paintSolidOvalBorder(QPainter& painter, const QRectF& box, const QColor& color, qreal width) {
    QPainterPath oval;
    oval.addEllipse(strokeInsetRect(box, width));
    strokePath(painter, oval, color, width);
}

void paintDashedOvalBorder(QPainter& painter, const QRectF& box, const QColor& color, qreal width) {
    QPainterPath oval;
    oval.addEllipse(strokeInsetRect(box, width));
    strokePath(painter, dashPath(oval), color, width);
}

void paintDashedBorder(QPainter& painter, const QRectF& box, const QColor& color, qreal width, qreal radius) {
    QPainterPath rounded;
    rounded.addRoundedRect(strokeInsetRect(box, width), radius, radius);
    strokePath(painter, dashPath(rounded), color, width);
}

QPainterPath outerStrokePath(const QRectF& box, qreal radius) {
    QPainterPath path;
    // The radius grows by the offset so the ring stays parallel to rounded corners; e.g. radius 12
    // becomes 15.
    const qreal r = radius + ringOffset;
    path.addRoundedRect(box.adjusted(-ringOffset, -ringOffset, ringOffset, ringOffset), r, r);
    return path;
}

QPainterPath outerCirclePath(const QRectF& box) {
    QPainterPath path;
    // The box's smaller side plus the offset on each side, centred; e.g. a 100×80 box gives radius
    // (80 + 6) / 2 = 43.
    const qreal r = (std::min(box.width(), box.height()) + 2 * ringOffset) / 2;
    path.addEllipse(box.center(), r, r);
    return path;
}

QPainterPath outerOvalPath(const QRectF& box) {
    QPainterPath path;
    path.addEllipse(box.adjusted(-ringOffset, -ringOffset, ringOffset, ringOffset));
    return path;
}

void paintOuterStroke(QPainter& painter, const QRectF& box, const QColor& color, qreal radius) {
    strokePath(painter, outerStrokePath(box, radius), color, ringWidth);
}

void paintOuterCircleStroke(QPainter& painter, const QRectF& box, const QColor& color) {
    strokePath(painter, outerCirclePath(box), color, ringWidth);
}

void paintOuterOvalStroke(QPainter& painter, const QRectF& box, const QColor& color) {
    strokePath(painter, outerOvalPath(box), color, ringWidth);
}

void paintFolderShape(QPainter& painter, const QRectF& box, const FolderGeometry& geometry,
                      const FolderShapeStyle& style) {
    const QPainterPath back = folderBackPath(box, geometry);
    const QPainterPath flap = folderFlapPath(box, geometry);
    const bool outlined = style.outlineWidth > 0;
    if (style.outlineOnly) {
        // With outlineOnly and no outline width there is nothing to draw.
        if (!outlined) return;
        strokePath(painter, back, style.outlineColor, style.outlineWidth);
        strokePath(painter, flap, style.outlineColor, style.outlineWidth);
        return;
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (!style.flat) {
        // A soft shadow of elevation 2: two offset layers stand in for the blur.
        const QColor shadow = QColor::fromRgba(folderShadowColor);
        // The farther layer, 2 down, is half as opaque; both precede the back, so only their lower
        // rims show.
        QColor half = shadow;
        half.setAlphaF(shadow.alphaF() / 2);
        painter.fillPath(back.translated(0, 2), half);
        painter.fillPath(back.translated(0, 1), shadow);
    }

    // With no fill colours both the back and the flap are transparent.
    const QColor first = style.fillColors.isEmpty() ? QColor(Qt::transparent) : style.fillColors.first();
    if (style.fillColors.size() <= 1) {
        painter.fillPath(back, first);
    } else {
        QLinearGradient gradient(box.topLeft(), box.bottomLeft());
        const qsizetype last = style.fillColors.size() - 1;
        // Stops are evenly spaced: three colours land at 0, 0.5 and 1.
        for (qsizetype i = 0; i <= last; ++i) gradient.setColorAt(qreal(i) / qreal(last), style.fillColors[i]);
        painter.fillPath(back, gradient);
    }
    painter.restore();
    // Stroked after restore(); strokePath() sets its own pen and anti-aliasing.
    if (outlined) strokePath(painter, back, style.outlineColor, style.outlineWidth);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (style.flat) {
        painter.fillPath(flap, first);
    } else {
        // The flap's gradient spans the flap's own bounds, so both tints fall on the flap.
        const QRectF bounds = flap.boundingRect();
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
        const QColor white = QColor::fromRgba(color_math::white);
        gradient.setColorAt(0, TileStyleSpec::lerp(white, first, flapTopTint));
        gradient.setColorAt(1, TileStyleSpec::lerp(white, first, flapBottomTint));
        painter.fillPath(flap, gradient);
    }
    painter.restore();
    if (outlined) strokePath(painter, flap, style.outlineColor, style.outlineWidth);
}

void paintFolderDashedBorder(QPainter& painter, const QRectF& box, const FolderGeometry& geometry, const QColor& color,
                             qreal width) {
    // Both outlines go in one path; dashPath() dashes each contour from its own start.
    QPainterPath outline = folderBackPath(box, geometry);
    outline.addPath(folderFlapPath(box, geometry));
    strokePath(painter, dashPath(outline), color, width);
}

}  // namespace tovaka::tile_painters
