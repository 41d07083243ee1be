#pragma once

#include <QRectF>
#include <QSizeF>
#include <Qt>
#include <optional>
#include <vector>

#include "domain/entities/enums.h"

namespace tovaka {

// Where one tile of the grid sits, in board cells.
struct TileGridCell {
    int column = 0;
    int row = 0;
    int columnSpan = 1;
    int rowSpan = 1;
};

// Everything the tile grid's geometry depends on.
struct TileGridLayoutInput {
    QSizeF area;  // what the board screen leaves for the grid
    int gridColumns = 1;
    int gridRows = 1;
    int visibleColumns = 0;  // below 1 or not below gridColumns: all columns
    int corePackColumns = 0;
    std::vector<TileGridCell> cells;  // the tiles on the grid only (no dynamic-row tiles)
    bool showBand = false;
    std::optional<int> bandRows;
    bool magnify = false;
    bool isPhone = false;
    TileStyle tileStyle = TileStyle::tovaka;
    double tileSpacingScale = 1;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

// Which scroll chevrons show.
struct TileGridIndicators {
    bool left = false;
    bool right = false;

    friend bool operator==(const TileGridIndicators&, const TileGridIndicators&) = default;
};

// The geometry of one layout pass of the tile grid: one gap and one cell size for the whole board.
// Rectangles of the band, the viewport and the indicators are in grid coordinates; tile and core-panel
// rectangles are in content coordinates (the content is what scrolls or pans inside the viewport).
struct TileGridLayout {
    static constexpr double scrollPeek = 0.3;
    static constexpr double corePanelRadius = 8;

    double density = 1;
    double inset = 8;
    bool portrait = false;
    bool magnify = false;
    bool scrollable = false;       // some tile reaches beyond the visible columns
    bool scrollsSideways = false;  // scrollable and not magnified: the horizontal scroll view with chevrons
    int visibleColumns = 1;        // v
    int contentColumns = 1;        // G
    int magnifierColumns = 1;      // mc
    int magnifierRows = 1;         // mr
    double columnsAcross = 1;      // c
    double gap = 0;                // u
    double cellWidth = 0;          // cw
    double cellHeight = 0;         // ch
    double bandPadding = 0;        // w
    double bandHeight = 0;         // bh
    int bandColumnsShown = 0;
    QRectF bandBox;   // empty without the band
    QRectF viewport;  // where the content is shown
    QSizeF contentSize;
    std::vector<QRectF> tileRects;  // parallel to the input cells
    std::optional<QRectF> corePanel;
    QRectF leftIndicator;  // strips of the chevrons; empty unless scrollsSideways
    QRectF rightIndicator;

    // Offset of the horizontal scroll view from its start edge, and the largest offset.
    double scrollStep() const { return cellWidth + gap; }
    double maxScrollOffset() const;

    static TileGridLayout compute(const TileGridLayoutInput& input);

    // The visible-column count the grid works with (v).
    static int effectiveVisibleColumns(int gridColumns, int visibleColumns);
    // Some tile reaches beyond the visible columns.
    static bool isScrollable(int gridColumns, int visibleColumns, const std::vector<TileGridCell>& cells);

    // The chevron strip's width and tab sizes.
    static double tabWidth(bool phone) { return phone ? 38 : 48; }
    static double tabHeight(bool phone) { return phone ? 56 : 72; }
    static double indicatorWidth(bool phone, double inset) { return inset + tabWidth(phone) + (phone ? 24 : 32); }

    // An indicator shows exactly when columns are hidden on its side. No offset: the scroll view has no
    // position yet and stands at its start edge.
    static TileGridIndicators indicatorsFor(Qt::LayoutDirection direction, std::optional<double> offset,
                                            double maxOffset);
    // The offset one column further; none when that moves less than a pixel. The left chevron passes
    // forward = true and always brings the next column on the left into view, in both directions.
    static std::optional<double> scrollTarget(bool forward, Qt::LayoutDirection direction, double offset,
                                              double maxOffset, double step);
};

}  // namespace tovaka
