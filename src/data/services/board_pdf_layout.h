#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <Qt>
#include <optional>

#include "core/theme/board_print_colors.h"
#include "domain/entities/board_entity.h"
#include "domain/entities/tile_entity.h"

namespace tovaka {

class NeutralTextLanguage;

// Fixed measures of a printed board, in PDF points (1/72 inch).
namespace board_pdf {
inline constexpr qreal kPageWidth = 841.89;  // A4 landscape
inline constexpr qreal kPageHeight = 595.28;
inline constexpr qreal kPageMargin = 20;
inline constexpr qreal kCellGap = 4;
inline constexpr qreal kTileInset = 2;
inline constexpr qreal kTileCornerRadius = 8;
inline constexpr qreal kTileBorderWidth = 1;
inline constexpr QRgb kCoreBandColor = board_print_colors::coreBand;
inline constexpr qreal kCoreBandRadius = 4;
inline constexpr qreal kWordPictureSpace = 2;
inline constexpr qreal kLabelBandLines = 2.4;  // label band height in font sizes, above a picture
inline constexpr qreal kMinFontSize = 6;
inline constexpr qreal kMaxFontSize = 24;
inline constexpr qreal kFolderBodyLineWidth = 1.5;
inline constexpr qreal kFolderFrontLineWidth = 1;
}  // namespace board_pdf

// One tile as drawn on one page. Rectangles are in page points, y from the top of the page.
struct BoardPdfTilePlacement {
    int tileIndex = 0;  // into BoardPdfLayout::tiles
    int localColumn = 0;
    int columnSpan = 1;
    int rowSpan = 1;
    QRectF box;         // the shape's box
    QRectF contentBox;  // inside the inset (and a folder's insets)
    qreal fontSize = 0;
    QRectF labelBox;     // null when no word is drawn
    QRectF pictureArea;  // null when no picture is drawn; the picture is clipped to it
    QRectF pictureRect;  // the fitted and scaled picture; may reach out of pictureArea
};

struct BoardPdfPage {
    int firstColumn = 0;
    int columnCount = 0;
    qreal cellWidth = 0;
    std::optional<QRectF> coreBand;  // first page only
    QList<BoardPdfTilePlacement> tiles;
};

struct BoardPdfLayout {
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QRectF contentArea;  // the page inside its margins; everything is clipped to it
    qreal cellHeight = 0;
    QList<TileEntity> tiles;  // the tiles drawn, in the order given
    QList<BoardPdfPage> pages;
};

// The tiles that are printed: live and not in the dynamic row. Tiles whose row is outside the grid cannot be
// placed and are left out too.
QList<TileEntity> boardPdfDrawnTiles(const BoardEntity& board, const QList<TileEntity>& tiles);

// Columns on each page: visibleColumns, or all columns when it is below 1 or not below gridColumns.
int boardPdfColumnsPerPage(const BoardEntity& board);

// min(width, height) × 0.18 with a picture, × 0.25 without, clamped to 6..24.
qreal boardPdfFontSize(QSizeF tileSize, bool withPicture);

// `picture` fitted into `area` with its aspect ratio kept, at the top centre, then scaled by `factor` about its
// own centre. A factor that is not a positive finite number counts as 1.
QRectF fitBoardPdfPicture(QSizeF picture, const QRectF& area, qreal factor);

// Every page with its tiles, boxes and core band. `pictureSizes` holds the tiles that have a prepared picture,
// by tile id. Pure: nothing is read or painted. Throws BoardPdfException for a grid without columns or rows, or
// one too large for a cell to have room.
BoardPdfLayout layoutBoardPdf(const BoardEntity& board, const QList<TileEntity>& tiles,
                              const QHash<QString, QSizeF>& pictureSizes, qreal pictureScale,
                              const NeutralTextLanguage& neutral);

}  // namespace tovaka
