#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/theme/app_palette.h"
#include "domain/entities/enums.h"
#include "domain/entities/tile_entity.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/board/tile_grid_layout.h"

class QVariantAnimation;

namespace tovaka {

class AppIcons;
class DynamicRowBandView;
class DynamicRowNotifier;
class MagnifiedViewport;
class WordTile;
class WordTilePool;
struct WordTileStyle;

// What the board screen hands to its tile grid.
struct TileGridConfig {
    TileList tiles;  // all live tiles of the board; dynamic-row tiles never show on the grid
    int gridColumns = 1;
    int gridRows = 1;
    int visibleColumns = 0;  // below 1 or not below gridColumns: all columns
    int corePackColumns = 0;
    bool showBand = false;
    TileList bandTiles;
    std::optional<int> bandRows;
    std::optional<QString> dynamicRowColor;
    QColor backgroundColor = AppPalette::light().surface;
    // Board defaults for every tile of the grid and the band.
    double textScale = 1.0;
    double imageScale = 1.0;
    TileDisplayMode displayMode = TileDisplayMode::pictureAndWord;
    // Magnifier on and the device is a phone.
    bool magnify = false;
    // The user's tileSpacingScale (1 while the settings load).
    double tileSpacingScale = 1.0;
    // Shared by all tiles; the grid replaces its board defaults by the values above. Required.
    std::shared_ptr<const WordTileStyle> tileStyle;
};

// The board's tiles on the board's grid, filling the widget: one gap and one cell size for the whole board,
// every tile at its cell and span, the core-pack panel behind the first columns, the dynamic row band above.
// A board with tiles beyond its visible columns scrolls sideways with two press-and-hold chevrons; magnified,
// the whole enlarged grid sits in a MagnifiedViewport instead. The direction is the widget's layout direction:
// right to left mirrors the columns and puts the core panel on the right.
// A new tile list keeps the WordTile of every id that stays; resizing only moves tiles.
class TileGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int scrollAnimationMs = 200;
    static constexpr int repeatDelayMs = 350;
    static constexpr int repeatIntervalMs = 300;

    // icons: the chevrons' glyphs (null: drawn strokes). band: the program-wide band state, which keeps the
    // band's scroll position across boards (null: the grid keeps one of its own).
    TileGrid(TileGridConfig config, const AppIcons* icons = nullptr, DynamicRowNotifier* band = nullptr,
             QWidget* parent = nullptr);
    ~TileGrid() override;

    const TileGridConfig& config() const { return config_; }
    // Applies every changed value; tile widgets of unchanged ids are kept.
    void setConfig(TileGridConfig config);
    void setTiles(TileList tiles);
    void setGrid(int gridColumns, int gridRows, int visibleColumns, int corePackColumns);
    void setBand(bool show, TileList tiles, std::optional<int> bandRows, std::optional<QString> dynamicRowColor);
    void setBackgroundColor(const QColor& color);
    void setBoardDefaults(double textScale, double imageScale, TileDisplayMode displayMode);
    void setMagnify(bool magnify);
    void setTileSpacingScale(double scale);
    void setTileStyle(std::shared_ptr<const WordTileStyle> style);

    // Off: scrolling and the chevrons' fades and sizes change at once, tiles press without animation (tests).
    void setAnimationsEnabled(bool enabled);
    // Tile widgets come from the pool and go back to it (when they leave the grid and when the grid goes); null:
    // built and deleted here. Set before the first tiles; the pool must outlive the grid.
    void setTilePool(WordTilePool* pool);
    // Gives every tile widget back to the pool now, leaving the grid empty until it is shown again (a board screen
    // that is being left, so the next board can take them).
    void releaseTiles();

    const TileGridLayout& gridLayout() const { return layout_; }
    // Distance scrolled from the start edge (towards the left on a right-to-left board).
    double scrollOffset() const { return scrollOffset_; }
    double maxScrollOffset() const { return layout_.maxScrollOffset(); }
    // One column further towards the left (left chevron) or right; false when nothing moved.
    bool scrollByOneColumn(bool leftChevron);
    // Which chevrons should show now, and which do (they fade in and out).
    TileGridIndicators indicators() const;
    bool isIndicatorShown(bool left) const;
    QWidget* scrollIndicator(bool left) const;

    WordTile* tileWidget(const QString& tileId) const;
    // The tiles on the grid, in list order.
    int tileCount() const { return int(entries_.size()); }
    // Every tile on the grid shows its word and its picture as they will stay: each picture is decoded, or shows
    // the stand-in of a picture that cannot be had; none is still being resolved or decoded.
    bool isCompletelyShown() const;
    QWidget* contentWidget() const;
    MagnifiedViewport* magnifiedViewport() const { return magnifier_; }
    DynamicRowBandView* bandView() const { return bandView_; }

signals:
    // A tap on a tile of the grid or of the band.
    void tileTapped(const tovaka::TileEntity& tile);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Content;
    class ScrollView;
    class Indicator;

    void syncTiles();
    void dropTile(WordTile* widget);
    void restyleTiles();
    void syncBand();
    void placeBand();
    void relayout();
    void placeContent();
    void applyScrollOffset(double offset);
    void animateScrollTo(double target);
    void updateIndicators();
    TileGridLayoutInput layoutInput() const;
    std::shared_ptr<const WordTileStyle> effectiveStyle() const;

    TileGridConfig config_;
    const AppIcons* icons_;
    DynamicRowNotifier* bandState_;
    WordTilePool* pool_ = nullptr;
    bool released_ = false;
    std::shared_ptr<const WordTileStyle> style_;
    bool animationsEnabled_ = true;

    TileGridLayout layout_;
    // The tiles on the grid, in list order, with their widgets.
    struct Entry {
        std::shared_ptr<const TileEntity> tile;
        WordTile* widget;
    };
    std::vector<Entry> entries_;
    // Tiles new to the grid, shown once laid out.
    std::vector<QPointer<WordTile>> unplaced_;

    Content* content_ = nullptr;
    ScrollView* scrollView_ = nullptr;
    MagnifiedViewport* magnifier_ = nullptr;
    DynamicRowBandView* bandView_ = nullptr;
    Indicator* leftIndicator_ = nullptr;
    Indicator* rightIndicator_ = nullptr;

    double scrollOffset_ = 0;
    bool wasScrollable_ = false;
    QVariantAnimation* scrollAnimation_ = nullptr;
};

}  // namespace tovaka
