/*
 * Builds a paper-folder outline as a QPainterPath in the rectangle's own frame, then moves it into
 * place and flips it for right to left. outerPath, innerPath and paint all call the same static
 * path with the struct's values and differ only in how far they shrink the rectangle first.
 */
#include "presentation/home/folder_tab_border.h"

#include <QPainter>
#include <QTransform>

namespace tovaka {

namespace {

// A quarter circle of radius r from the current point, about a centre inside the shape; a radius of 0 is a
// sharp corner.
void corner(QPainterPath& path, QPointF centre, qreal r, qreal startAngle, QPointF end) {
    if (r <= 0) {
        path.lineTo(end);
        return;
    }
    // A sweep of −90 turns clockwise on screen. For the first corner, centre (w − r, t + r) with
    // start 90 begins at (w − r, t), where the path already stands, and ends at (w, t + r).
    path.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), startAngle, -90);
}

}  // namespace

QPainterPath FolderTabBorder::path(const QRectF& rect, Qt::LayoutDirection direction, qreal radius, qreal tabHeight,
                                   qreal tabWidthFactor, std::optional<qreal> bottomRadius) {
    const qreal w = rect.width();
    const qreal h = rect.height();
    const qreal r = radius;
    const qreal t = tabHeight;
    const qreal b = bottomRadius.value_or(radius);
    // Example: a 200-wide rect with the defaults gives d = 80, so the tab's top edge runs from x =
    // 16 to 70 and the curve ends at (86, 10).
    const qreal d = tabWidthFactor * w;

    // Drawn from the start side's top corner, x towards the end side; mirrored below for right to left.
    QPainterPath path;
    path.moveTo(r, 0);
    path.lineTo(d - t, 0);
    path.quadTo(QPointF(d, 0), QPointF(d + 0.6 * t, t));
    path.lineTo(w - r, t);
    corner(path, QPointF(w - r, t + r), r, 90, QPointF(w, t + r));
    path.lineTo(w, h - b);
    corner(path, QPointF(w - b, h - b), b, 0, QPointF(w - b, h));
    path.lineTo(b, h);
    corner(path, QPointF(b, h - b), b, 270, QPointF(0, h - b));
    path.lineTo(0, r);
    corner(path, QPointF(r, r), r, 180, QPointF(r, 0));
    path.closeSubpath();

    QTransform place;
    // Right to left maps x to rect.right() − x, so the tab drawn at x near 0 lands at the right
    // edge.
    if (direction == Qt::RightToLeft) {
        place.translate(rect.right(), rect.top());
        place.scale(-1, 1);
    } else {
        place.translate(rect.left(), rect.top());
    }
    return place.map(path);
}

QMarginsF FolderTabBorder::dimensions() const {
    const qreal s = side.draws() ? side.width : 0;
    // Example: a 1-pixel side with tab height 10 gives margins 1, 11, 1, 1.
    return QMarginsF(s, s + tabHeight, s, s);
}

QPainterPath FolderTabBorder::outerPath(const QRectF& rect, Qt::LayoutDirection direction) const {
    return path(rect, direction, radius, tabHeight, tabWidthFactor, bottomRadius);
}

QPainterPath FolderTabBorder::innerPath(const QRectF& rect, Qt::LayoutDirection direction) const {
    const qreal s = side.draws() ? side.width : 0;
    // The radii are not reduced along with the rectangle, so the inner corners keep the outer
    // radii.
    return path(rect.adjusted(s, s, -s, -s), direction, radius, tabHeight, tabWidthFactor, bottomRadius);
}

void FolderTabBorder::paint(QPainter& painter, const QRectF& rect, Qt::LayoutDirection direction) const {
    if (!side.draws()) return;
    // A pen is centred on the path, so shrinking by half its width keeps the whole stroke inside
    // `rect`.
    const qreal half = side.width / 2;
    painter.save();
    painter.setPen(QPen(side.color, side.width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(
        path(rect.adjusted(half, half, -half, -half), direction, radius, tabHeight, tabWidthFactor, bottomRadius));
    painter.restore();
}

FolderTabBorder FolderTabBorder::scaled(qreal t) const {
    FolderTabBorder out = *this;
    out.radius = radius * t;
    out.tabHeight = tabHeight * t;
    // tabWidthFactor is a share of the width, so it is not multiplied by t but set to the default.
    out.tabWidthFactor = defaultTabWidthFactor;
    // An unset bottomRadius stays unset and so keeps following the scaled radius.
    if (bottomRadius) out.bottomRadius = *bottomRadius * t;
    out.side.width = side.width * t;
    return out;
}

FolderTabBorder FolderTabBorder::withSide(const Side& newSide) const {
    FolderTabBorder out = *this;
    out.side = newSide;
    return out;
}

FolderTabBorder FolderTabBorder::forFolderCard(bool open, const QColor& folderColor) {
    FolderTabBorder border;
    if (open) {
        border.bottomRadius = 0;
    } else {
        border.side = Side{.color = folderColor, .width = 1, .none = false};
    }
    return border;
}

}  // namespace tovaka
