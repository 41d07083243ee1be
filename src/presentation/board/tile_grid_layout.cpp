/*
 * Computes the tile grid's geometry from a TileGridLayoutInput in one pass with no shared state.
 * It clamps the grid and every cell to the largest allowed grid and takes one gap from the spacing
 * resolver, which sets the cell width and height. It stacks the optional band box above the
 * viewport, then places each tile and the core panel in content coordinates, mirroring x on a
 * right-to-left board. The static helpers decide how many columns show and whether tiles reach
 * past them, and turn a scroll offset into chevron visibility and the next offset.
 */
#include "presentation/board/tile_grid_layout.h"

#include <algorithm>
#include <cmath>

#include "core/responsive/responsive.h"
#include "core/theme/board_tile_spacing.h"
#include "domain/entities/entity_limits.h"

namespace tovaka {

namespace {

// A cell as the layout works with it: on a grid a board can have, with spans of at least one cell. A stored tile
// may name any cell; one beyond the board stays beyond it, and no sum of a cell and a span can overflow.
TileGridCell onLargestGrid(const TileGridCell& cell) {
    // The column is capped at kMaxGridColumns - 1 and the span at kMaxGridColumns, so column +
    // span stays below twice the limit and cannot overflow an int; the same holds for rows.
    return {.column = std::clamp(cell.column, 0, entity_limits::kMaxGridColumns - 1),
            .row = std::clamp(cell.row, 0, entity_limits::kMaxGridRows - 1),
            .columnSpan = std::clamp(cell.columnSpan, 1, entity_limits::kMaxGridColumns),
            .rowSpan = std::clamp(cell.rowSpan, 1, entity_limits::kMaxGridRows)};
}

}  // namespace

int TileGridLayout::effectiveVisibleColumns(int gridColumns, int visibleColumns) {
    // Example: gridColumns 10 with visibleColumns 6 gives 6; with 0 or 12 it gives 10.
    return visibleColumns > 0 && visibleColumns < gridColumns ? visibleColumns : gridColumns;
}

bool TileGridLayout::isScrollable(int gridColumns, int visibleColumns, const std::vector<TileGridCell>& cells) {
    const int v = effectiveVisibleColumns(gridColumns, visibleColumns);
    // When every column is visible, no tile can reach past them.
    if (v >= gridColumns) return false;
    int end = 0;
    for (const TileGridCell& given : cells) {
        const TileGridCell cell = onLargestGrid(given);
        end = std::max(end, cell.column + cell.columnSpan);
    }
    // Example: v 6 and a tile at column 5 with span 2 ends at 7, and 6 < 7 makes the grid
    // scrollable; tiles ending at 6 or before do not.
    return v < end;
}

double TileGridLayout::maxScrollOffset() const {
    // Content narrower than the viewport gives 0, never a negative offset.
    return scrollsSideways ? std::max(0.0, contentSize.width() - viewport.width()) : 0.0;
}

TileGridLayout TileGridLayout::compute(const TileGridLayoutInput& input) {
    TileGridLayout l;
    // Clamping to at least one keeps every later division by columns or rows nonzero.
    const int columns = std::clamp(input.gridColumns, 1, entity_limits::kMaxGridColumns);
    const int rows = std::clamp(input.gridRows, 1, entity_limits::kMaxGridRows);
    const double width = input.area.width();
    const double height = input.area.height();
    const bool band = input.showBand;

    l.density = input.isPhone ? ResponsiveContext::phoneDensity : 1.0;
    l.inset = 8 * l.density;
    const double t = l.inset;
    l.portrait = height >= width;
    l.magnify = input.magnify;
    l.visibleColumns = effectiveVisibleColumns(columns, input.visibleColumns);
    l.scrollable = isScrollable(columns, input.visibleColumns, input.cells);
    std::vector<TileGridCell> cells;
    cells.reserve(input.cells.size());
    for (const TileGridCell& cell : input.cells) cells.push_back(onLargestGrid(cell));
    l.scrollsSideways = l.scrollable && !l.magnify;

    int maxColumn = 0;
    int maxRow = 0;
    for (const TileGridCell& cell : cells) {
        maxColumn = std::max(maxColumn, cell.column + cell.columnSpan - 1);
        maxRow = std::max(maxRow, cell.row + cell.rowSpan - 1);
    }
    // Covers the furthest tile end, but never fewer than v columns nor more than the grid has.
    l.contentColumns = l.scrollable ? std::clamp(maxColumn + 1, l.visibleColumns, columns) : columns;
    l.magnifierColumns = std::min(columns, l.portrait ? 3 : 5);
    l.magnifierRows = std::min(rows, l.portrait ? 5 : 3);
    const int mc = l.magnifierColumns;
    const int mr = l.magnifierRows;

    // Example: v 6 on a scrollable grid gives 6.3 columns across, so part of the next column peeks
    // in.
    l.columnsAcross = l.magnify ? mc : l.scrollable ? l.visibleColumns + scrollPeek : l.visibleColumns;
    const double c = l.columnsAcross;

    int bandBasis = std::max(1, input.bandRows.value_or(rows));
    // On phones the band is sized as if the grid had at most 5 rows in portrait or 3 in landscape.
    if (input.isPhone) bandBasis = std::min(bandBasis, l.portrait ? 5 : 3);
    // With the band, the spacing resolver gets the larger of grid rows and band rows, plus one row
    // for the band itself.
    const int gapRows = l.magnify ? mr : band ? std::max(rows, input.bandRows.value_or(rows)) : rows;

    const double innerWidth = width - 2 * t;
    const double innerHeight = height - 2 * t;
    const double u = BoardTileSpacing::resolve(input.tileStyle, c, band ? gapRows + 1 : gapRows, l.density, innerWidth,
                                               innerHeight, input.tileSpacingScale, band ? 2 : 0);
    l.gap = u;
    // Example: innerWidth 1000, c 5 and u 10 give (1000 - 40) / 5 = 192.
    l.cellWidth = std::max(0.0, (innerWidth - (c - 1) * u) / c);
    const double w = band ? u : 0;
    l.bandPadding = w;

    if (l.magnify) {
        const double divisor = band ? (l.portrait ? mr + 1 : mr + 0.5) : mr;
        const int gaps = band ? mr : mr - 1;
        // Example: portrait, no band, innerHeight 800, mr 5 and u 10 give (800 - 40) / 5 = 152.
        l.cellHeight = std::max(0.0, (innerHeight - gaps * u - 2 * w) / divisor);
        l.bandHeight = band ? l.cellHeight : 0;
    } else if (!band) {
        l.cellHeight = std::max(0.0, (innerHeight - (rows - 1) * u) / rows);
    } else {
        // The band is as high as one row of a grid of bandBasis + 1 rows.
        l.bandHeight = std::max(0.0, (innerHeight - bandBasis * u - 2 * w) / (bandBasis + 1));
        // Grid rows share what is left after the band box (band height plus padding on both
        // sides), one gap below it and the gaps between rows. Example: innerHeight 900, bandBasis
        // 4, 4 rows, u 10, w 10 give bandHeight (900 - 40 - 20) / 5 = 168 and cellHeight (900 -
        // 188 - 10 - 30) / 4 = 168.
        l.cellHeight = std::max(0.0, (innerHeight - (2 * w + l.bandHeight) - u - (rows - 1) * u) / rows);
    }
    const double cw = l.cellWidth;
    const double ch = l.cellHeight;

    double viewportTop = t;
    if (band) {
        l.bandBox = QRectF(t, t, innerWidth, l.bandHeight + 2 * w);
        // The viewport starts one gap below the band box.
        viewportTop = l.bandBox.bottom() + u;
        l.bandColumnsShown = l.magnify ? (l.portrait ? 3 : 5) : (l.portrait ? 5 : 8);
    }
    l.viewport = QRectF(t, viewportTop, std::max(0.0, innerWidth), std::max(0.0, height - t - viewportTop));

    // Example: three cells of 100 with u 10 span 320.
    const auto extent = [u](int count, double cell) { return count * cell + (count - 1) * u; };
    if (l.magnify) {
        const int contentColumns = std::clamp(maxColumn + 1, mc, columns);
        const int contentRows = std::clamp(maxRow + 1, mr, rows);
        // Magnified content spans at least mc by mr cells, more when tiles reach further.
        l.contentSize = QSizeF(extent(contentColumns, cw), extent(contentRows, ch));
    } else if (l.scrollsSideways) {
        l.contentSize = QSizeF(extent(l.contentColumns, cw), extent(rows, ch));
    } else {
        // Without sideways scrolling or magnifying, the content is exactly the viewport.
        l.contentSize = l.viewport.size();
    }

    const bool rightToLeft = input.direction == Qt::RightToLeft;
    const double contentWidth = l.contentSize.width();
    l.tileRects.reserve(cells.size());
    for (const TileGridCell& cell : cells) {
        // A stored span wider than the board is cut to the board's size.
        const int spanColumns = std::clamp(cell.columnSpan, 1, columns);
        const int spanRows = std::clamp(cell.rowSpan, 1, rows);
        const double fromStart = cell.column * (cw + u);
        const double tileWidth = extent(spanColumns, cw);
        // Example: contentWidth 1000 and a tile at column 0 with width 200 gets x 800.
        const double x = rightToLeft ? contentWidth - fromStart - tileWidth : fromStart;
        l.tileRects.emplace_back(x, cell.row * (ch + u), tileWidth, extent(spanRows, ch));
    }

    if (input.corePackColumns > 0) {
        // The extra half gap carries the panel to the middle of the gap after the core-pack
        // columns.
        const double panelWidth = extent(std::min(input.corePackColumns, columns), cw) + u / 2;
        const double x = rightToLeft ? contentWidth - panelWidth : 0;
        l.corePanel = QRectF(x, 0, panelWidth, l.contentSize.height());
    }

    if (l.scrollsSideways) {
        // The strips lie at both widget edges in grid coordinates, as high as the viewport.
        const double strip = indicatorWidth(input.isPhone, t);
        l.leftIndicator = QRectF(0, l.viewport.top(), strip, l.viewport.height());
        l.rightIndicator = QRectF(width - strip, l.viewport.top(), strip, l.viewport.height());
    }
    return l;
}

TileGridIndicators TileGridLayout::indicatorsFor(Qt::LayoutDirection direction, std::optional<double> offset,
                                                 double maxOffset) {
    const bool rightToLeft = direction == Qt::RightToLeft;
    // At the start edge, only the chevron on the end side shows: right on a left-to-right board,
    // left on a right-to-left one.
    if (!offset) return {rightToLeft, !rightToLeft};
    const double p = *offset;
    // The one-pixel margin keeps rounding from showing a chevron at an edge.
    const bool towardEnd = p < maxOffset - 1;
    const bool towardStart = p > 1;
    return rightToLeft ? TileGridIndicators{towardEnd, towardStart} : TileGridIndicators{towardStart, towardEnd};
}

std::optional<double> TileGridLayout::scrollTarget(bool forward, Qt::LayoutDirection direction, double offset,
                                                   double maxOffset, double step) {
    // On a left-to-right board the left chevron moves towards the start, so forward lowers the
    // offset; on a right-to-left board the offset grows towards the left.
    if (direction == Qt::LeftToRight) forward = !forward;
    const double target = std::clamp(forward ? offset + step : offset - step, 0.0, std::max(0.0, maxOffset));
    // Example: offset 0, step 200, left chevron on a left-to-right board clamps to 0, moves
    // nothing and gives nullopt.
    if (std::abs(target - offset) < 1) return std::nullopt;
    return target;
}

}  // namespace tovaka
