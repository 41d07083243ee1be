/*
 * Computes where a board's tiles fall on A4 landscape pages without reading or painting anything.
 * `layoutBoardPdf` rejects an empty or overcrowded grid, keeps the drawable tiles and picks the
 * direction from the board name and words. It then splits the columns into pages of
 * `boardPdfColumnsPerPage` columns each. Every tile that overlaps a page gets a placement there,
 * with its spans clipped to that page and the grid and its slot mirrored for right-to-left.
 * `contentBoxOf` and `placeContent` then carve the label band and the picture box out of that
 * placement.
 */
#include "data/services/board_pdf_layout.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/utils/text_script.h"
#include "core/utils/tile_label.h"
#include "data/services/board_pdf_exception.h"

namespace tovaka {

namespace {

using namespace board_pdf;

// The page inside its margins: 801.89 × 555.28 points starting at (20, 20).
QRectF contentAreaOfPage() {
    return QRectF(kPageMargin, kPageMargin, kPageWidth - 2 * kPageMargin, kPageHeight - 2 * kPageMargin);
}

// Never a negative size: a tile too small for its insets has an empty content box at its centre.
QRectF shrunk(const QRectF& box, qreal left, qreal top, qreal right, qreal bottom) {
    // A negative width or height collapses to zero at the box's centre on that axis; the other
    // axis keeps its inset.
    QRectF inner = box.adjusted(left, top, -right, -bottom);
    if (inner.width() < 0) inner = QRectF(box.center().x(), inner.y(), 0, inner.height());
    if (inner.height() < 0) inner = QRectF(inner.x(), box.center().y(), inner.width(), 0);
    return inner;
}

QRectF contentBoxOf(const QRectF& box, TileShape shape) {
    QRectF inner = box;
    // A folder loses 18% at the top and 6% on the left. Example: a 100 × 100 box becomes 92 × 80,
    // then 88 × 76 after the 2-point inset.
    if (shape == TileShape::folder) {
        inner = shrunk(box, 0.06 * box.width(), 0.18 * box.height(), 0.02 * box.width(), 0.02 * box.height());
    }
    return shrunk(inner, kTileInset, kTileInset, kTileInset, kTileInset);
}

void placeContent(BoardPdfTilePlacement& placement, const TileEntity& tile, const BoardEntity& board,
                  std::optional<QSizeF> pictureSize, qreal pictureScale) {
    const TileDisplayMode mode = tile.displayMode.value_or(board.tileDisplayMode);
    const bool pictureShown = pictureSize.has_value() && mode != TileDisplayMode::wordOnly;
    // A picture-only tile still shows its word when it has neither a prepared picture nor an image
    // path, so it is never left blank.
    const bool wordShown =
        mode != TileDisplayMode::pictureOnly || (!pictureSize.has_value() && tile.imagePath.isEmpty());
    // A label that formats to nothing gets no label box.
    const bool wordDrawn = wordShown && !formatTileLabel(tile.wordHebrew).isEmpty();

    const QRectF content = placement.contentBox;
    const qreal fontSize = boardPdfFontSize(placement.box.size(), pictureShown);
    placement.fontSize = fontSize;
    if (!pictureShown) {
        if (wordDrawn) placement.labelBox = content;
        return;
    }
    QRectF area = content;
    if (wordDrawn) {
        // Example: font 12 gives a 28.8-point band, and the picture area starts 30.8 points below
        // the content top.
        const qreal band = kLabelBandLines * fontSize;
        placement.labelBox = QRectF(content.x(), content.y(), content.width(), band);
        const qreal top = content.y() + band + kWordPictureSpace;
        area = QRectF(content.x(), top, content.width(), std::max<qreal>(0, content.bottom() - top));
    }
    placement.pictureArea = area;
    // The export's scale is multiplied by the tile's own image scale, or the board's default scale
    // when the tile has none.
    placement.pictureRect =
        fitBoardPdfPicture(*pictureSize, area, pictureScale * tile.imageScale.value_or(board.defaultImageScale));
}

}  // namespace

QList<TileEntity> boardPdfDrawnTiles(const BoardEntity& board, const QList<TileEntity>& tiles) {
    QList<TileEntity> drawn;
    for (const TileEntity& tile : tiles) {
        if (tile.deletedAt.has_value() || tile.isDynamicRow) continue;
        // A tile whose row lies outside the grid cannot be placed. Its column is not checked here,
        // because a tile that overlaps no page is skipped per page.
        if (tile.gridRow < 0 || tile.gridRow >= board.gridRows) continue;
        drawn.append(tile);
    }
    return drawn;
}

int boardPdfColumnsPerPage(const BoardEntity& board) {
    const int visible = board.visibleColumns;
    // Example: with 10 columns, visible 4 gives 4 per page; visible 0 or 12 gives all 10.
    return visible < 1 || visible >= board.gridColumns ? board.gridColumns : visible;
}

qreal boardPdfFontSize(QSizeF tileSize, bool withPicture) {
    // Example: a 100 × 80 tile gives 80 × 0.18 = 14.4 with a picture and 20 without; a 20-point
    // tile gives 3.6, raised to 6.
    const qreal size = std::min(tileSize.width(), tileSize.height()) * (withPicture ? 0.18 : 0.25);
    return std::clamp(size, kMinFontSize, kMaxFontSize);
}

QRectF fitBoardPdfPicture(QSizeF picture, const QRectF& area, qreal factor) {
    if (!std::isfinite(factor) || factor <= 0) factor = 1;
    // A degenerate picture or area gives a zero-size rectangle at the area's top centre.
    if (picture.width() <= 0 || picture.height() <= 0 || area.width() <= 0 || area.height() <= 0)
        return QRectF(area.center().x(), area.top(), 0, 0);
    // Example: a 200 × 100 picture in a 100 × 100 area fits at 0.5 as 100 × 50 at the top. Factor
    // 2 makes it 200 × 100 about the same centre, reaching past the area.
    const qreal fit = std::min(area.width() / picture.width(), area.height() / picture.height());
    const QSizeF fitted = picture * fit;
    const QRectF placed(area.x() + (area.width() - fitted.width()) / 2, area.y(), fitted.width(), fitted.height());
    const QSizeF scaled = fitted * factor;
    return QRectF(placed.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
}

BoardPdfLayout layoutBoardPdf(const BoardEntity& board, const QList<TileEntity>& tiles,
                              const QHash<QString, QSizeF>& pictureSizes, qreal pictureScale,
                              const NeutralTextLanguage& neutral) {
    const int columns = board.gridColumns;
    const int rows = board.gridRows;
    if (columns < 1 || rows < 1) {
        throw BoardPdfException(
            BoardPdfException::Reason::emptyGrid,
            QStringLiteral("PDF export: the board's grid has %1 columns and %2 rows").arg(columns).arg(rows));
    }

    BoardPdfLayout layout;
    layout.contentArea = contentAreaOfPage();
    layout.tiles = boardPdfDrawnTiles(board, tiles);

    QStringList words{board.name};
    for (const TileEntity& tile : layout.tiles) words.append(tile.wordHebrew);
    // The direction is taken from the board name and every drawn word together.
    layout.direction = boardDirectionOf(words, neutral) == Qt::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight;

    const QRectF area = layout.contentArea;
    const int perPage = boardPdfColumnsPerPage(board);
    // Every page shares this height. Example: 5 rows give (555.28 − 16) / 5 = 107.856 points.
    layout.cellHeight = (area.height() - (rows - 1) * kCellGap) / rows;
    // The widest page has perPage columns; if its cells have no room, no page has.
    const qreal narrowestCell = (area.width() - (perPage - 1) * kCellGap) / perPage;
    if (layout.cellHeight <= 0 || narrowestCell <= 0) {
        throw BoardPdfException(
            BoardPdfException::Reason::gridTooLarge,
            QStringLiteral("PDF export: %1 columns and %2 rows do not fit on a page").arg(perPage).arg(rows));
    }

    // Rounds up. Example: 10 columns at 4 per page give 3 pages starting at columns 0, 4 and 8;
    // the last page holds 2 wider columns.
    const int pageCount = (columns + perPage - 1) / perPage;
    for (int index = 0; index < pageCount; ++index) {
        BoardPdfPage page;
        page.firstColumn = perPage * index;
        const int end = std::min(page.firstColumn + perPage, columns);
        const int count = end - page.firstColumn;
        page.columnCount = count;
        page.cellWidth = (area.width() - (count - 1) * kCellGap) / count;
        const qreal columnStep = page.cellWidth + kCellGap;

        const int core = board.corePackColumns;
        if (index == 0 && core > 0) {
            // The band covers the core columns and their gaps plus 2 points. It is taken from the
            // right edge in right-to-left and from the left edge otherwise.
            const qreal width = core * page.cellWidth + (core - 1) * kCellGap + 2;
            const qreal left = layout.direction == Qt::RightToLeft ? area.right() - width : area.left();
            page.coreBand = QRectF(left, area.top(), width, area.height());
        }

        for (int tileIndex = 0; tileIndex < layout.tiles.size(); ++tileIndex) {
            const TileEntity& tile = layout.tiles[tileIndex];
            const int span = std::clamp(tile.gridColumnSpan, 1, columns);
            const int first = tile.gridColumn;
            const int last = first + span - 1;
            // Skips tiles that overlap no column of this page; a wide tile appears on every page
            // it reaches.
            if (first >= end || last < page.firstColumn) continue;

            BoardPdfTilePlacement placement;
            placement.tileIndex = tileIndex;
            placement.localColumn = std::max(0, first - page.firstColumn);
            // Example: page from column 4 with 4 columns and a tile at column 3 spanning 3. Then
            // before = 1, localColumn = 0 and columnSpan = 2, the part left on this page.
            const int before = std::max(0, page.firstColumn - first);
            placement.columnSpan = std::clamp(span - before, 1, count - placement.localColumn);
            // Clamped so the tile ends at the grid's last row.
            placement.rowSpan = std::clamp(tile.gridRowSpan, 1, rows - tile.gridRow);

            const qreal width = page.cellWidth * placement.columnSpan + (placement.columnSpan - 1) * kCellGap;
            const qreal height = layout.cellHeight * placement.rowSpan + (placement.rowSpan - 1) * kCellGap;
            // Mirrors the slot in right-to-left. Example: 4 columns, localColumn 0, span 2 give
            // slot 2, the right half.
            const int slot = layout.direction == Qt::RightToLeft ? count - placement.localColumn - placement.columnSpan
                                                                 : placement.localColumn;
            placement.box = QRectF(area.left() + slot * columnStep,
                                   area.top() + tile.gridRow * (layout.cellHeight + kCellGap), width, height);
            placement.contentBox = contentBoxOf(placement.box, tile.tileShape.value_or(board.defaultTileShape));

            const auto picture = pictureSizes.constFind(tile.id);
            // Tiles without a prepared picture size get none, and placeContent then lays out the
            // word only.
            placeContent(placement, tile, board,
                         picture == pictureSizes.cend() ? std::nullopt : std::optional<QSizeF>(*picture), pictureScale);
            page.tiles.append(placement);
        }
        layout.pages.append(page);
    }
    return layout;
}

}  // namespace tovaka
