#pragma once

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "domain/entities/enums.h"
#include "domain/entities/tile_entity.h"
#include "domain/repositories/tile_repository.h"
#include "domain/services/grid_placement.h"
#include "presentation/board_edit/tile_edit_handoff.h"

class QTimer;

namespace tovaka {

class AppIcons;
class DynamicRowBand;
class DynamicRowNotifier;
class EditGridLayer;
class EditGridMarks;
class EditGridScrollControl;
class EditSelectionOverlay;
class EmptyCell;
class MagnifiedViewport;
class UndoRedoService;
class WordTile;
struct WordTileStyle;

// What the edit grid works with. The screen fills it; every referenced object outlives the grid.
struct EditGridServices {
    TileRepository& tiles;
    UndoRedoService& undo;
    // The tile editor; empty: tapping an empty cell or the edit button does nothing.
    OpenTileEditor openTileEditor{};
    // Failures and refusals for the user ("Error: …"); empty: a toast over the grid.
    std::function<void(const QString& message)> showMessage{};
    // A two-finger swipe undid or redid an edit of the board (analytics).
    std::function<void(const QString& boardId)> undoTriggered{};
    // Glyphs of the overlay buttons and the scroll controls; null: drawn strokes.
    const AppIcons* icons = nullptr;
    // The program-wide dynamic row whose tiles the band shows and edits (never stored); null: the band stays
    // empty.
    DynamicRowNotifier* dynamicRow = nullptr;
    // The screen's dynamic-row operations, asked for by the band: generate for a topic, clear the row, and give
    // the band a colour (none: the default).
    std::function<void(const QString& topic)> generateDynamicRow{};
    std::function<void()> clearDynamicRow{};
    std::function<void(const std::optional<QString>& color)> setDynamicRowColor{};
    // The names of the band's colour swatches by key; empty: the swatches show their hex text.
    std::function<QString(const QString& key)> colorName{};
};

// The board as the screen gives it to the grid at every rebuild.
struct EditGridConfig {
    TileList tiles;  // the board's tiles by sort order; dynamic-row tiles never show on the grid
    int columns = 1;
    int rows = 1;
    int visibleColumns = 0;  // below 1 or not below columns: all columns
    // False for boards whose content is protected: nothing on the grid responds and nothing is written.
    bool contentEditable = true;
    QString boardId;
    std::optional<QString> workspace;
    int corePackColumns = 0;
    // The board's dynamic row: a band of one row above row 0, in the band's colour (none: the default fill).
    bool dynamicRowEnabled = false;
    std::optional<QString> dynamicRowColor;
    // A generation of the row runs, and the word it reported last ("Creating: …"; none: the generic text).
    bool isGenerating = false;
    std::optional<QString> dynamicRowProgress;
    QColor boardColor;
    double textScale = 1.0;
    double imageScale = 1.0;
    TileDisplayMode displayMode = TileDisplayMode::pictureAndWord;
    // The screen's multi-select mode.
    bool multiSelect = false;
    double tileSpacingScale = 1.0;
    // The magnifier is on and the device is a phone: a second finger pans instead of letting a drag start.
    bool magnifierActive = false;
    // Shared by every tile face; required. The grid sets the editors' look and the board defaults on a copy.
    std::shared_ptr<const WordTileStyle> tileStyle;
    // While the batch edit is open: how a multi-selected tile is drawn (the saved tile with the batch's changes).
    // Only drawn: the grid keeps, drags, writes and deletes the saved tiles, so nothing of the preview is stored
    // before the batch's own Save. Null: every tile as saved. Each change of the preview comes as a new object.
    std::shared_ptr<const std::function<TileEntity(const TileEntity& saved)>> batchFace;
};

// The board editor's grid: every cell and tile of the board, empty cells that create a tile, press-and-hold
// dragging of one tile or of the multi-selected group with previews of where everything lands, single and
// multi-selection with the resize overlay, the hand-off to the tile editor, sideways scrolling with edge controls
// and auto-scroll, and two-finger swipes that undo and redo. Column 0 is at the start edge of the widget's layout
// direction (the right edge for Hebrew and Arabic boards).
// Every user action is written with its single undo entry in one transaction; the grid shows the result at once
// and, when the write fails, shows the error and reads the board again.
class EditTileGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int longPressMs = 100;
    // Held longer under the magnifier, where a quick slide pans the enlarged grid instead.
    static constexpr int magnifiedLongPressMs = 150;
    static constexpr double tapTravel = 8;
    static constexpr int glideMs = 200;
    static constexpr int refreshOverlayMs = 100;
    static constexpr int shakeStepMs = 40;
    static constexpr int scrollAnimationMs = 200;
    static constexpr int repeatDelayMs = 350;
    static constexpr int repeatIntervalMs = 300;
    static constexpr int autoScrollIntervalMs = 50;
    static constexpr double autoScrollStep = 8;
    static constexpr double autoScrollZone = 60;
    static constexpr double swipeDistance = 80;

    EditTileGrid(EditGridServices services, EditGridConfig config, QWidget* parent = nullptr);
    ~EditTileGrid() override;

    const EditGridConfig& config() const { return config_; }
    // New inputs. While a drag runs the grid keeps its own tiles.
    void setConfig(EditGridConfig config);
    void setTiles(TileList tiles);
    // Off: glides, scrolling and the shake run at once (tests, reduced motion).
    void setAnimationsEnabled(bool enabled);

    // The grid tiles as shown now (no dynamic-row tiles), in board order.
    const std::vector<TileEntity>& tiles() const { return tiles_; }

    // Selection, for the screen's toolbar.
    std::optional<QString> selectedTileId() const { return selectedTileId_; }
    const std::vector<QString>& multiSelectedIds() const { return multiSelectedIds_; }
    bool allSelected() const;
    void selectAllTiles();
    void deselectAllTiles();
    // The screen has left multi-select itself: nothing is reported.
    void exitMultiSelect();
    // Deletes the multi-selection with one undo entry and ends multi-select.
    QCoro::Task<void> deleteSelectedTiles();

    // Geometry of the last layout, in the coordinates of the grid's layer (what scrolls).
    double cellWidth() const { return cellWidth_; }
    double cellHeight() const { return cellHeight_; }
    double cellGap() const { return cellGap_; }
    double inset() const { return inset_; }
    // From the top of the layer to row 0: the band's height and its gaps when the band lies inside the grid.
    double gridTopInset() const { return gridTopInset_; }
    // The size of everything the layer holds (all columns and rows, the band inside included).
    QSizeF contentSize() const { return contentSize_; }
    bool isRtl() const { return layoutDirection() == Qt::RightToLeft; }
    QRectF cellRect(int column, int row, int columnSpan = 1, int rowSpan = 1) const;
    QWidget* layer() const;

    WordTile* tileWidget(const QString& id) const;
    EmptyCell* emptyCellAt(int column, int row) const;
    int emptyCellCount() const { return int(emptyCells_.size()); }
    EditSelectionOverlay* selectionOverlay() const { return overlay_; }
    bool isEditorOpen() const { return editorOpen_; }
    bool isDragging() const { return dragAnchorId_.has_value(); }

    // The drop previews drawn now: each rectangle in layer coordinates with its kind.
    enum class PreviewKind { group, displaced, refused };
    struct Preview {
        QRectF rect;
        PreviewKind kind;
    };
    std::vector<Preview> dropPreviews() const;

    // Scrolling (only while the grid shows fewer columns than it has).
    bool isScrollable() const;
    double scrollOffset() const { return scrollOffset_; }
    double maxScrollOffset() const;
    // One column further toward the left or right; false when that moves less than a pixel.
    bool scrollByOneColumn(bool towardLeft);
    EditGridScrollControl* scrollControl(bool left) const;
    // The dynamic row band while the board's dynamic row is on; null otherwise. Its tiles: those of the shared
    // row whose column lies on the board.
    DynamicRowBand* dynamicRowBand() const;
    const TileList& dynamicTiles() const { return dynamicTiles_; }
    // The pannable window around the enlarged grid while the magnifier is on; null otherwise.
    MagnifiedViewport* magnifiedViewport() const { return magnifier_; }
    bool isAutoScrolling() const;
    bool isMultiTouchPanActive() const { return multiTouchPanActive_; }
    int activePointers() const { return activePointers_; }

signals:
    // The grid proposes a change of the screen's multi-select mode, and tells how many tiles are selected.
    void multiSelectChanged(bool on);
    void selectionCountChanged(int count);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class EditGridLayer;
    friend class EditGridMarks;
    friend class EditSelectionOverlay;

    // Layout and tiles.
    void partitionTiles();
    void maybeAssignPositions();
    void relayout();
    void syncTileWidgets(bool glide);
    // The tile as its face draws it: with the batch preview while it is multi-selected and a preview is given.
    TileEntity faceOf(const TileEntity& tile) const;
    // The multi-selection or the preview changed: the faces follow, and nothing else is laid out again.
    void refreshFaces();
    void selectionChanged();
    void syncEmptyCells();
    void placeLayer();
    void placeMagnifier(double bandHeight);
    void placeBand(double bandHeight);
    void updateBand();
    void onDynamicRowChanged();
    std::shared_ptr<const WordTileStyle> faceStyle() const;
    bool tileInteractive(const QString& id) const;
    const TileEntity* tileById(const QString& id) const;
    QRectF tileRect(const TileEntity& tile) const;
    std::optional<GridCell> cellAtLayerPoint(QPointF point) const;

    // Dragging.
    void onTilePress(const QString& id, QPointF localPos, QPointF globalPos);
    void startDrag();
    void onDragMove(QPointF globalPos);
    void finishDrag();
    void resetDrag();
    void updateDragImage();
    void clearSelectionAfterDrag();
    QCoro::Task<void> onDrop(TileEntity grabbed, GridCell cell, std::optional<QPointF> landing);

    // Selection and editing.
    void handleTileTap(const TileEntity& tile);
    void toggleTileSelection(const QString& id);
    void onEmptyCellTap(int column, int row);
    void showSelectionOverlay();
    void refreshSelectionOverlay();
    void removeSelectionOverlay();
    void setSelectedTile(std::optional<QString> id);
    void shakeSelection();
    void showRefusal();
    QCoro::Task<void> commitResize(TileEntity tile, int columnSpan, int rowSpan);
    void startEdit(const TileEntity& tile);
    void startCreate(int column, int row);
    void startCreateDynamic(int column);
    void startEditDynamic(const TileEntity& tile);
    void reorderDynamicTile(const TileEntity& tile, int column);
    QCoro::Task<void> openEditor(std::optional<TileEntity> tile, int column, int row, bool dynamicRow);
    QCoro::Task<void> handleEditResult(std::optional<TileEditResult> result, std::optional<TileEntity> oldTile);
    void handleDynamicEditResult(const std::optional<TileEditResult>& result, bool isNew);
    void overlayButtonTapped();
    void watchWindowPresses(bool on);
    void onWindowPress(QWidget* widget);

    // Writing: one transaction; a failure shows the error and reads the board again.
    QCoro::Task<bool> write(TileWrites writes, std::optional<UndoRecord> undo);
    void reportFailure(const QString& text);
    QCoro::Task<void> reread();

    // Scrolling and fingers.
    void setScrollOffset(double offset);
    void animateScrollTo(double target);
    void handleAutoScroll(QPointF globalPos);
    void stopAutoScroll();
    void updateScrollControls();
    void handleTouch(QEvent* event);
    QCoro::Task<void> stepHistory(bool undoing);
    void watchWindowTouches();

    EditGridServices services_;
    EditGridConfig config_;
    bool animationsEnabled_ = true;

    std::vector<TileEntity> tiles_;
    // Boards whose all-in-one-cell layout was repaired and written, so a repeat of the old list is not written
    // again while the store catches up.
    QSet<QString> repairedBoards_;

    // Geometry of the last layout.
    double inset_ = 8;
    double cellWidth_ = 0;
    double cellHeight_ = 0;
    double cellGap_ = 0;
    double gridTopInset_ = 0;
    QSizeF contentSize_;

    QWidget* viewport_ = nullptr;
    MagnifiedViewport* magnifier_ = nullptr;
    QPointer<DynamicRowBand> band_;
    TileList dynamicTiles_;
    EditGridLayer* layer_ = nullptr;
    EditGridMarks* marks_ = nullptr;
    QHash<QString, WordTile*> tileWidgets_;
    std::vector<EmptyCell*> emptyCells_;
    std::shared_ptr<const WordTileStyle> faceStyle_;
    // Tiles whose face shows the batch preview now.
    QSet<QString> previewedIds_;

    // Drag state.
    std::optional<QString> pressedTileId_;
    QPointF pressGlobal_;
    QPointF lastGlobal_;
    QPointF grabOffset_;  // from the tile's top-left corner to the finger, in layer pixels
    int pointerGrabColumn_ = 0;
    int pointerGrabRow_ = 0;
    QTimer* longPress_ = nullptr;
    std::optional<QString> dragTileId_;
    std::optional<QString> dragAnchorId_;
    QSet<QString> dragGroupIds_;
    std::optional<GridCell> dropTarget_;
    int dragGrabColumn_ = 0;
    int dragGrabRow_ = 0;
    double dragTravel_ = 0;
    QWidget* dragImage_ = nullptr;
    std::optional<QString> landingTileId_;

    // Selection state.
    std::optional<QString> selectedTileId_;
    std::vector<QString> multiSelectedIds_;
    QPointer<EditSelectionOverlay> overlay_;
    bool selectionTapHandled_ = false;
    QObject* pressWatcher_ = nullptr;
    bool editorOpen_ = false;

    // Scrolling and fingers.
    double scrollOffset_ = 0;
    EditGridScrollControl* leftControl_ = nullptr;
    EditGridScrollControl* rightControl_ = nullptr;
    QTimer* autoScroll_ = nullptr;
    double autoScrollDirection_ = 0;  // -1 toward the left edge's columns, +1 toward the right edge's
    QPointer<QWindow> touchWindow_;
    int activePointers_ = 0;
    std::optional<double> swipeStartX_;
    bool multiTouchPanActive_ = false;
};

}  // namespace tovaka
