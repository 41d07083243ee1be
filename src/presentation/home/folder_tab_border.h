#pragma once

#include <QColor>
#include <QMarginsF>
#include <QPainterPath>
#include <QRectF>
#include <Qt>
#include <optional>

class QPainter;

namespace tovaka {

// The outline of a paper folder: a body with a tab rising on its start side. It is mirrored for right-to-left
// layouts by itself, so the tab always stands on the start side (the right one in Hebrew and Arabic).
struct FolderTabBorder {
    static constexpr qreal folderCardRadius = 16;
    static constexpr qreal folderCardTabHeight = 10;
    static constexpr qreal defaultTabWidthFactor = 0.4;

    // One outline side: no outline when `none` or a width of 0.
    struct Side {
        QColor color;
        qreal width = 0;
        bool none = true;

        bool draws() const { return !none && width > 0; }
        bool operator==(const Side&) const = default;
    };

    // Corner radius of the tab's outer corner and of the body's top end corner.
    qreal radius = folderCardRadius;
    // Height of the tab above the body's top edge.
    qreal tabHeight = folderCardTabHeight;
    // Share of the width at which the tab's top edge ends.
    qreal tabWidthFactor = defaultTabWidthFactor;
    // Radius of the two bottom corners; none: `radius`.
    std::optional<qreal> bottomRadius;
    Side side;

    bool operator==(const FolderTabBorder&) const = default;

    // The closed outline of `rect`. Seen from the start side, with d = tabWidthFactor × width: the tab's top edge
    // from `radius` to d − tabHeight, a curve down to (d + 0.6 × tabHeight, tabHeight), the body's top edge to the
    // rounded end corner, the end side, the bottom corners (bottomRadius, 0 for square ones) and the start side
    // straight up to the tab's rounded outer corner. Corners are rounded outwards.
    static QPainterPath path(const QRectF& rect, Qt::LayoutDirection direction, qreal radius = folderCardRadius,
                             qreal tabHeight = folderCardTabHeight, qreal tabWidthFactor = defaultTabWidthFactor,
                             std::optional<qreal> bottomRadius = std::nullopt);

    // The side's width on every edge, plus the tab's height at the top.
    QMarginsF dimensions() const;
    QPainterPath outerPath(const QRectF& rect, Qt::LayoutDirection direction) const;
    // The path of the rectangle shrunk by the side's width on every edge.
    QPainterPath innerPath(const QRectF& rect, Qt::LayoutDirection direction) const;
    // Strokes the outline of the rectangle shrunk by half the side's width; nothing without a side.
    void paint(QPainter& painter, const QRectF& rect, Qt::LayoutDirection direction) const;
    // Radii, tab height and side scaled by t.
    FolderTabBorder scaled(qreal t) const;
    FolderTabBorder withSide(const Side& newSide) const;

    // The folder card's shapes: an open card joins the band below it (square bottom corners, no outline); a closed
    // one has rounded bottom corners and a 1-pixel outline in the folder's colour.
    static FolderTabBorder forFolderCard(bool open, const QColor& folderColor);
};

}  // namespace tovaka
