/*
 * Draws the pages of a laid-out board with a QPainter, the same drawing serving the PDF writer and
 * the printer. paintPageInto fits one page into any target rectangle, turning it for a portrait
 * target, and then calls paintPage. paintPage clips to the layout's content area, draws the page's
 * core band if it has one, and then draws each tile placement in order. Each tile is drawn as its
 * shape, then its picture clipped to the picture area, then its label. The label is laid out by
 * layOutLabel and shrunk until it fits its label box. Folder tiles are two paths from a 100 × 100
 * design stretched to the tile's box.
 */
#include "data/services/board_pdf_painter.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <memory>
#include <vector>

#include "data/services/board_pdf_fonts.h"

namespace tovaka {

namespace {

using namespace board_pdf;

// Maps a point of the 100 × 100 folder design into `box`.
struct DesignBox {
    QRectF box;
    // Coordinates are percentages of the box: for box (10, 20, 200 × 100), design point (50, 8)
    // lands at (110, 28). A box that is not square stretches the design unevenly.
    QPointF operator()(qreal x, qreal y) const {
        return QPointF(box.left() + box.width() * x / 100, box.top() + box.height() * y / 100);
    }
};

// A cubic segment whose two control points are both `control`.
void curveTo(QPainterPath& path, const DesignBox& at, QPointF control, QPointF end) {
    // Repeating the control point bends the segment into a rounded corner: from (38, 0) through
    // control (42, 0) to (42, 3) turns the corner with a radius of 3 design units.
    const QPointF c = at(control.x(), control.y());
    path.cubicTo(c, c, at(end.x(), end.y()));
}

}  // namespace

BoardPdfPainter::BoardPdfPainter(BoardPdfLayout layout, QList<BoardPdfTileLook> looks, const BoardPdfFonts& fonts)
    : layout_(std::move(layout)), looks_(std::move(looks)), fonts_(fonts) {}

// Traced clockwise from (3, 0). The tab runs along the top to x 42 and drops to y 8, and the body
// continues across to x 100. Every corner is rounded by 3 design units.
QPainterPath BoardPdfPainter::folderBodyPath(const QRectF& box) {
    const DesignBox at{box};
    QPainterPath path;
    path.moveTo(at(3, 0));
    path.lineTo(at(38, 0));
    curveTo(path, at, {42, 0}, {42, 3});
    path.lineTo(at(42, 8));
    path.lineTo(at(97, 8));
    curveTo(path, at, {100, 8}, {100, 11});
    path.lineTo(at(100, 97));
    curveTo(path, at, {100, 100}, {97, 100});
    path.lineTo(at(3, 100));
    curveTo(path, at, {0, 100}, {0, 97});
    path.lineTo(at(0, 3));
    curveTo(path, at, {0, 0}, {3, 0});
    path.closeSubpath();
    return path;
}

// Starts lower than the body, at y 14, so the tab and a strip of the body stay visible above it.
// Its left edge slants from (0, 97) up to (6, 17), so the front is narrower at the top than at the
// bottom.
QPainterPath BoardPdfPainter::folderFrontPath(const QRectF& box) {
    const DesignBox at{box};
    QPainterPath path;
    path.moveTo(at(8, 14));
    path.lineTo(at(97, 14));
    curveTo(path, at, {100, 14}, {100, 17});
    path.lineTo(at(100, 97));
    curveTo(path, at, {100, 100}, {97, 100});
    path.lineTo(at(3, 100));
    curveTo(path, at, {0, 100}, {0, 97});
    path.lineTo(at(6, 17));
    curveTo(path, at, {6.5, 14}, {8, 14});
    path.closeSubpath();
    return path;
}

QColor BoardPdfPainter::folderFrontColor(const QColor& background) {
    // Moves each channel 18% of the way towards white: 0.5 becomes 0.59, 0 becomes 0.18 and 1
    // stays 1. The background's alpha is not carried over.
    const auto lighten = [](float c) { return std::clamp(c * 0.82f + 0.18f, 0.0f, 1.0f); };
    return QColor::fromRgbF(lighten(background.redF()), lighten(background.greenF()), lighten(background.blueF()));
}

void BoardPdfPainter::paintPageInto(QPainter& painter, int index, const QRectF& target) const {
    // A portrait target takes the page turned a quarter, so the room is measured with the sides
    // swapped. A 595 × 842 target gives a room of 842 × 595, and the page is scaled by the smaller
    // of the two ratios.
    const bool turn = target.height() > target.width();
    const QSizeF room = turn ? target.size().transposed() : target.size();
    const qreal scale = std::min(room.width() / kPageWidth, room.height() / kPageHeight);
    painter.save();
    // Applied in this order, the page's centre ends up on the target's centre: shift to the
    // target's centre, turn, scale, then move the page's own centre to the origin.
    painter.translate(target.center());
    if (turn) painter.rotate(90);
    painter.scale(scale, scale);
    painter.translate(-kPageWidth / 2, -kPageHeight / 2);
    paintPage(painter, index);
    painter.restore();
}

void BoardPdfPainter::paintPage(QPainter& painter, int index) const {
    // An index outside the layout's pages draws nothing.
    if (index < 0 || index >= layout_.pages.size()) return;
    const BoardPdfPage& page = layout_.pages[index];
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.setLayoutDirection(layout_.direction);
    // IntersectClip keeps any clip the caller already set, so the page never draws outside it.
    painter.setClipRect(layout_.contentArea, Qt::IntersectClip);
    if (page.coreBand) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgb(kCoreBandColor));
        painter.drawRoundedRect(*page.coreBand, kCoreBandRadius, kCoreBandRadius);
    }
    // Placements are drawn in list order, so a later tile covers an earlier one where they
    // overlap.
    for (const BoardPdfTilePlacement& placement : page.tiles) paintTile(painter, placement);
    painter.restore();
}

void BoardPdfPainter::paintTile(QPainter& painter, const BoardPdfTilePlacement& placement) const {
    // The placement's tileIndex selects its look; a placement without a look is skipped entirely.
    if (placement.tileIndex < 0 || placement.tileIndex >= looks_.size()) return;
    const BoardPdfTileLook& look = looks_[placement.tileIndex];
    painter.save();
    paintShape(painter, placement.box, look);
    // The picture fills pictureRect but only the part inside pictureArea shows, so a picture
    // rectangle larger than its area is cropped there.
    if (!placement.pictureArea.isNull() && !look.picture.isNull()) {
        painter.save();
        painter.setClipRect(placement.pictureArea, Qt::IntersectClip);
        painter.drawImage(placement.pictureRect, look.picture);
        painter.restore();
    }
    if (!placement.labelBox.isNull()) paintLabel(painter, placement, look);
    painter.restore();
}

void BoardPdfPainter::paintShape(QPainter& painter, const QRectF& box, const BoardPdfTileLook& look) const {
    const QColor background = look.colors.background;
    const QColor border = look.colors.border;
    // The front is drawn after the body, covering the body's lower part. Each path has its own
    // line width.
    if (look.shape == TileShape::folder) {
        painter.setBrush(background);
        painter.setPen(QPen(border, kFolderBodyLineWidth));
        painter.drawPath(folderBodyPath(box));
        painter.setBrush(folderFrontColor(background));
        painter.setPen(QPen(border, kFolderFrontLineWidth));
        painter.drawPath(folderFrontPath(box));
        return;
    }
    painter.setBrush(background);
    painter.setPen(QPen(border, kTileBorderWidth));
    // Rounded and every other shape apart from circle and ellipse take the default branch.
    switch (look.shape) {
        case TileShape::circle: {
            // The shorter side sets the diameter: an 80 × 60 box gets a 60-wide circle centred in
            // it.
            const qreal diameter = std::min(box.width(), box.height());
            QRectF circle(0, 0, diameter, diameter);
            circle.moveCenter(box.center());
            painter.drawEllipse(circle);
            break;
        }
        case TileShape::ellipse:
            painter.drawEllipse(box);
            break;
        default:
            painter.drawRoundedRect(box, kTileCornerRadius, kTileCornerRadius);
            break;
    }
}

BoardPdfPainter::LabelLines BoardPdfPainter::layOutLabel(const BoardPdfTileLook& look, qreal size,
                                                         const QPaintDevice* device) const {
    // Each text line split on '\n' gets its own QTextLayout with one unwrapped line. Lines are
    // stacked by adding each line's height to label.height, and the widest natural width is
    // recorded as label.width.
    const QFont font = fonts_.textFont(size, device);
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(look.labelDirection);

    LabelLines label;
    for (const QString& text : look.label.split(QLatin1Char('\n'))) {
        auto layout = std::make_unique<QTextLayout>(text, font, device);
        layout->setTextOption(option);
        layout->setFormats(fonts_.fallbackRanges(text, size, device));
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (line.isValid()) {
            // A line width far wider than the page means the line is never broken; only
            // naturalTextWidth is used for measuring.
            line.setLineWidth(kPageWidth * 100);
            line.setPosition(QPointF(0, label.height));
            label.height += line.height();
            label.width = std::max(label.width, line.naturalTextWidth());
        }
        layout->endLayout();
        // A layout is kept even when it produced no valid line; paintLabel skips layouts with no
        // lines.
        label.lines.push_back(std::move(layout));
    }
    return label;
}

void BoardPdfPainter::paintLabel(QPainter& painter, const BoardPdfTilePlacement& placement,
                                 const BoardPdfTileLook& look) const {
    if (look.label.isEmpty()) return;
    const QPaintDevice* device = painter.device();
    const QSizeF room = placement.labelBox.size();
    qreal size = placement.fontSize;
    LabelLines label = layOutLabel(look, size, device);
    // The tile's size gives the label's size only while the label fits: a longer one ("Food and drink" on a
    // narrow link tile) is drawn smaller, never cut at the tile's edges. Glyph widths do not scale exactly with
    // the size, so the fit is checked again at the new size.
    for (int attempt = 0; attempt < 6 && room.width() > 0 && room.height() > 0 && label.width > 0 && label.height > 0;
         ++attempt) {
        // With a room of 100 × 40 and a label of 125 × 20, fit is 0.8 and the size becomes 0.792
        // of itself. The 0.99 leaves a small margin. There are at most six rounds, so a label that
        // still overflows keeps its last size.
        const qreal fit = std::min(room.width() / label.width, room.height() / label.height);
        if (fit >= 1) break;
        size *= fit * 0.99;
        label = layOutLabel(look, size, device);
    }

    painter.save();
    // Nothing of a tile's label is drawn on its neighbours.
    painter.setClipRect(placement.box, Qt::IntersectClip);
    painter.setPen(look.colors.text);
    // The block of lines is centred vertically on the label box. Each line is centred horizontally
    // by its own width, and its vertical offset comes from the position layOutLabel gave it.
    const qreal top = placement.labelBox.center().y() - label.height / 2;
    const qreal centre = placement.labelBox.center().x();
    for (const auto& layout : label.lines) {
        if (layout->lineCount() == 0) continue;
        const QTextLine line = layout->lineAt(0);
        layout->draw(&painter, QPointF(centre - line.naturalTextWidth() / 2, top));
    }
    painter.restore();
}

}  // namespace tovaka
