#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <Qt>
#include <memory>
#include <vector>

#include "core/theme/resolved_tile_colors.h"
#include "data/services/board_pdf_layout.h"
#include "domain/entities/enums.h"

class QPaintDevice;
class QPainter;

namespace tovaka {

class BoardPdfFonts;

// How one drawn tile looks, by the index of BoardPdfLayout::tiles.
struct BoardPdfTileLook {
    ResolvedTileColors colors;  // opaque
    TileShape shape = TileShape::rounded;
    QString label;  // formatTileLabel of the word
    Qt::LayoutDirection labelDirection = Qt::RightToLeft;
    QImage picture;  // null: none
};

// Paints the pages of a laid-out board. The same pages go to the PDF writer and to the printer.
class BoardPdfPainter {
public:
    // `looks` runs parallel to layout.tiles. The fonts must outlive the painter.
    BoardPdfPainter(BoardPdfLayout layout, QList<BoardPdfTileLook> looks, const BoardPdfFonts& fonts);

    int pageCount() const { return int(layout_.pages.size()); }
    const BoardPdfLayout& layout() const { return layout_; }

    // Page `index` in page points, the page's top-left at the painter's origin.
    void paintPage(QPainter& painter, int index) const;
    // Page `index` scaled to fit `target` (painter coordinates) and centred in it, turned a quarter clockwise
    // when `target` is portrait: a landscape page printed on an upright sheet.
    void paintPageInto(QPainter& painter, int index, const QRectF& target) const;

    // The folder drawing in `box`: a 100 × 100 design stretched to the box, the tab at the top left.
    static QPainterPath folderBodyPath(const QRectF& box);
    static QPainterPath folderFrontPath(const QRectF& box);
    // Each of red, green and blue as c × 0.82 + 0.18.
    static QColor folderFrontColor(const QColor& background);

private:
    // A label's lines at one size, each laid out from the origin, one under the other.
    struct LabelLines {
        std::vector<std::unique_ptr<QTextLayout>> lines;
        qreal width = 0;  // of the widest line
        qreal height = 0;
    };
    LabelLines layOutLabel(const BoardPdfTileLook& look, qreal size, const QPaintDevice* device) const;

    void paintTile(QPainter& painter, const BoardPdfTilePlacement& placement) const;
    void paintShape(QPainter& painter, const QRectF& box, const BoardPdfTileLook& look) const;
    void paintLabel(QPainter& painter, const BoardPdfTilePlacement& placement, const BoardPdfTileLook& look) const;

    BoardPdfLayout layout_;
    QList<BoardPdfTileLook> looks_;
    const BoardPdfFonts& fonts_;
};

}  // namespace tovaka
