/*
 * Shows a board's tiles on an editable grid of cells and turns long presses into drags that move
 * one tile or a multi-selected group. setConfig decides whether a change needs a full relayout;
 * relayout sizes the cells and then builds the empty cells, the tile widgets and the band from
 * tiles_. That list holds the grid's own working copy of the positions. Presses on tiles reach
 * eventFilter, and a held press starts the drag through the long-press timer; onDragMove keeps
 * dropTarget_ current, and finishDrag either treats the gesture as a tap or hands the drop to
 * onDrop. onDrop applies the plan locally at once, then writes it with an undo record; if the
 * write fails, the board is read again from the repository.
 */
#include "presentation/board_edit/edit_tile_grid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <QTouchEvent>
#include <QVariantAnimation>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/board_tile_spacing.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/services/undo_redo_service.h"
#include "domain/services/edit_grid_plans.h"
#include "presentation/board/dynamic_row_notifier.h"
#include "presentation/board_edit/drawn_empty.h"
#include "presentation/board_edit/dynamic_row_band.h"
#include "presentation/board_edit/edit_grid_widgets.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/empty_cell.h"
#include "presentation/widgets/magnified_viewport.h"
#include "presentation/widgets/word_tile.h"

namespace tovaka {

namespace {

// The drag image: the dragged group drawn at 105 %, following the finger. Takes no input.
class DragImage : public QWidget {
public:
    // Mouse events pass straight through the image, so it never catches a move or release that the
    // grid needs from the tile under the finger.
    explicit DragImage(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("editDragImage"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The picture already holds the 105 % scaling; updateDragImage resizes the widget to the
    // picture's size, so painting draws it one to one.
    void setPicture(QPixmap picture) {
        picture_ = std::move(picture);
        update();
    }

protected:
    // Drawn at the origin without scaling, because the widget's size always equals the picture's
    // size.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
};

// Linear search by id. The pointer it returns points into the vector, so it stops being valid once
// that vector is reassigned or grows, as tiles_ is in onDrop.
const TileEntity* findTile(const std::vector<TileEntity>& tiles, const QString& id) {
    for (const TileEntity& tile : tiles)
        if (tile.id == id) return &tile;
    return nullptr;
}

}  // namespace

// The marks are a child of the layer, so they scroll with it. The drag image is a direct child of
// the grid, so the viewport never clips it. The construction ends by partitioning and repairing
// the tiles before the first relayout, because the layout reads tiles_.
EditTileGrid::EditTileGrid(EditGridServices services, EditGridConfig config, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), config_(std::move(config)) {
    setObjectName(QStringLiteral("editTileGrid"));
    viewport_ = new QWidget(this);
    viewport_->setObjectName(QStringLiteral("editGridViewport"));
    layer_ = new EditGridLayer(*this, viewport_);
    marks_ = new EditGridMarks(*this, layer_);
    dragImage_ = new DragImage(this);
    dragImage_->hide();
    // The controls start with the inset's initial value; each relayout passes them the
    // density-scaled inset.
    leftControl_ = new EditGridScrollControl(true, inset_, services_.icons, this);
    rightControl_ = new EditGridScrollControl(false, inset_, services_.icons, this);
    leftControl_->setOnStep([this] { return scrollByOneColumn(true); });
    rightControl_->setOnStep([this] { return scrollByOneColumn(false); });

    // Started on each tile press and stopped on release, so only a press held for the full
    // interval reaches startDrag.
    longPress_ = new QTimer(this);
    longPress_->setSingleShot(true);
    connect(longPress_, &QTimer::timeout, this, &EditTileGrid::startDrag);
    autoScroll_ = new QTimer(this);
    autoScroll_->setInterval(autoScrollIntervalMs);
    // Each tick moves the offset one autoScrollStep in the drag's direction, clamped to the
    // scrollable range. For example, in a right-to-left grid a direction of 1 lowers the offset by
    // one step, and once the offset is 0 it stays there.
    connect(autoScroll_, &QTimer::timeout, this, [this] {
        // The columns beyond the left edge lie further from the start in a left-to-right grid, nearer in a
        // right-to-left one.
        const double towardOffset = isRtl() ? -autoScrollDirection_ : autoScrollDirection_;
        setScrollOffset(std::clamp(scrollOffset_ + towardOffset * autoScrollStep, 0.0, maxScrollOffset()));
    });

    // The dynamic row notifier is optional, so the band's refresh is wired only when one is given.
    if (services_.dynamicRow)
        connect(services_.dynamicRow, &DynamicRowNotifier::changed, this, &EditTileGrid::onDynamicRowChanged);

    // This order is required: the repair works on the partitioned tiles_, and relayout builds the
    // widgets from the repaired positions.
    partitionTiles();
    maybeAssignPositions();
    relayout();
}

namespace {

// Sees every press in the program before any widget handles it.
class PressWatcher : public QObject {
public:
    // Calls back with the widget that received each left-, right- or middle-button press, before
    // that widget handles it.
    PressWatcher(std::function<void(QWidget*)> onPress, QObject* parent)
        : QObject(parent), onPress_(std::move(onPress)) {}

protected:
    // Returning false means the filter only watches, and every press still reaches its target. The
    // isWidgetType check is what makes the static_cast valid.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType())
            onPress_(static_cast<QWidget*>(watched));
        return false;
    }

private:
    std::function<void(QWidget*)> onPress_;
};

}  // namespace

// The overlay's constructor takes the window rather than the grid as its parent, so the grid's
// child cleanup does not reach it. The QPointer is null if the overlay has already been deleted.
EditTileGrid::~EditTileGrid() {
    if (overlay_) delete overlay_.data();
}

// Repeated calls with the same value do nothing: the watcher is installed at most once, and
// removed and deleted only if it exists.
void EditTileGrid::watchWindowPresses(bool on) {
    if (on && !pressWatcher_) {
        pressWatcher_ = new PressWatcher([this](QWidget* widget) { onWindowPress(widget); }, this);
        qApp->installEventFilter(pressWatcher_);
    } else if (!on && pressWatcher_) {
        qApp->removeEventFilter(pressWatcher_);
        delete pressWatcher_;
        pressWatcher_ = nullptr;
    }
}

// Only the widgets that exist now are changed here; tiles and empty cells created later read
// animationsEnabled_ when they are built.
void EditTileGrid::setAnimationsEnabled(bool enabled) {
    animationsEnabled_ = enabled;
    for (WordTile* tile : std::as_const(tileWidgets_)) tile->setAnimationsEnabled(enabled);
    for (EmptyCell* cell : emptyCells_) cell->setAnimationsEnabled(enabled);
    if (band_) band_->setAnimationsEnabled(enabled);
    leftControl_->setAnimationsEnabled(enabled);
    rightControl_->setAnimationsEnabled(enabled);
}

namespace {

// Everything but the band's generation state and colour, which change without a new layout.
bool sameLayout(const EditGridConfig& a, const EditGridConfig& b) {
    // batchFace is also left out: setConfig handles it on its fast path by refreshing the faces
    // instead of laying out again.
    return a.tiles == b.tiles && a.columns == b.columns && a.rows == b.rows && a.visibleColumns == b.visibleColumns &&
           a.contentEditable == b.contentEditable && a.boardId == b.boardId && a.workspace == b.workspace &&
           a.corePackColumns == b.corePackColumns && a.dynamicRowEnabled == b.dynamicRowEnabled &&
           a.boardColor == b.boardColor && a.textScale == b.textScale && a.imageScale == b.imageScale &&
           a.displayMode == b.displayMode && a.multiSelect == b.multiSelect &&
           a.tileSpacingScale == b.tileSpacingScale && a.magnifierActive == b.magnifierActive &&
           a.tileStyle == b.tileStyle;
}

}  // namespace

// When sameLayout holds, only the band and perhaps the faces are refreshed. Otherwise the grid
// repartitions the tiles where needed, settles the selection mode and lays out again.
void EditTileGrid::setConfig(EditGridConfig config) {
    if (sameLayout(config, config_)) {
        // A progress word of the generation, the band's colour or the batch preview: only the band or the faces
        // change.
        const bool newFaces = config.batchFace != config_.batchFace;
        config_ = std::move(config);
        updateBand();
        if (newFaces) refreshFaces();
        return;
    }
    // Read before config_ is overwritten, so the selection mode switch can be detected below.
    const bool wasMulti = config_.multiSelect;
    // The same list again (unchanged rows keep their objects) leaves the grid's own tiles, which may already show
    // a drop the store has not sent back yet.
    const bool newTiles = config.tiles != config_.tiles || config.columns != config_.columns ||
                          config.rows != config_.rows || config.boardId != config_.boardId;
    config_ = std::move(config);
    // Dropped so that the next syncTileWidgets builds the style again from the new tile style,
    // scales and display mode.
    faceStyle_.reset();
    // While a drag has an anchor, the incoming list is ignored, so the ids and positions the drag
    // works on stay unchanged.
    if (newTiles && !dragAnchorId_) {
        partitionTiles();
        maybeAssignPositions();
    }
    // Only one kind of selection stands at a time: leaving multi-select forgets the group, and
    // entering it drops the single selection and its overlay.
    if (wasMulti && !config_.multiSelect) multiSelectedIds_.clear();
    if (!wasMulti && config_.multiSelect) {
        selectedTileId_.reset();
        removeSelectionOverlay();
    }
    relayout();
}

// Goes through setConfig, so an unchanged list takes the fast path and keeps the grid's local
// positions.
void EditTileGrid::setTiles(TileList tiles) {
    EditGridConfig next = config_;
    next.tiles = std::move(tiles);
    setConfig(std::move(next));
}

// ---- Layout and tiles ----

void EditTileGrid::partitionTiles() {
    // Null entries and dynamic row tiles are skipped; relayout takes the band's tiles from the
    // notifier instead.
    tiles_.clear();
    for (const auto& tile : config_.tiles)
        if (tile && !tile->isDynamicRow) tiles_.push_back(*tile);
}

// legacyRepair returns nothing when the positions need no repair. Otherwise its result is compared
// with tiles_ by index, which relies on it keeping the tiles' order and count, and only tiles
// whose cell changed are written.
void EditTileGrid::maybeAssignPositions() {
    auto repaired = edit_grid_plans::legacyRepair(tiles_, config_.columns, config_.rows);
    if (!repaired) return;
    std::vector<TileEntity> moved;
    for (std::size_t i = 0; i < repaired->size(); ++i) {
        const TileEntity& t = (*repaired)[i];
        if (t.gridColumn != tiles_[i].gridColumn || t.gridRow != tiles_[i].gridRow) moved.push_back(t);
    }
    tiles_ = std::move(*repaired);
    // A protected board is shown laid out but never written; a board already written waits for the store.
    if (!config_.contentEditable || moved.empty() || repairedBoards_.contains(config_.boardId)) return;
    repairedBoards_.insert(config_.boardId);
    TileWrites writes;
    writes.updated = std::move(moved);
    write(std::move(writes), std::nullopt);
}

// Returns null when the config has no tile style; syncTileWidgets then builds no tile widgets at
// all.
std::shared_ptr<const WordTileStyle> EditTileGrid::faceStyle() const {
    if (!config_.tileStyle) return nullptr;
    auto style = std::make_shared<WordTileStyle>(*config_.tileStyle);
    style->isEditing = true;
    style->textScale = config_.textScale;
    style->imageScale = config_.imageScale;
    style->displayMode = config_.displayMode;
    return style;
}

const TileEntity* EditTileGrid::tileById(const QString& id) const { return findTile(tiles_, id); }

// Example: with a cell width of 100 and a gap of 10, column 2 spanning 2 gives w = 210 and
// fromStart = 220. Left to right, x is 220; right to left, on a layer 1000 wide, x is 1000 − 220 −
// 210 = 570. Rows start below gridTopInset_.
QRectF EditTileGrid::cellRect(int column, int row, int columnSpan, int rowSpan) const {
    const double w = columnSpan * cellWidth_ + (columnSpan - 1) * cellGap_;
    const double h = rowSpan * cellHeight_ + (rowSpan - 1) * cellGap_;
    const double fromStart = column * (cellWidth_ + cellGap_);
    const double x = isRtl() ? layer_->width() - fromStart - w : fromStart;
    return {x, gridTopInset_ + row * (cellHeight_ + cellGap_), w, h};
}

QRectF EditTileGrid::tileRect(const TileEntity& tile) const {
    // Clamped so a stored position or span that runs past the grid is still drawn inside columns ×
    // rows.
    const GridRect r = GridPlacement::clampedRect(tile, config_.columns, config_.rows);
    return cellRect(r.column, r.row, r.columnSpan, r.rowSpan);
}

QWidget* EditTileGrid::layer() const { return layer_; }

bool EditTileGrid::isScrollable() const {
    // Under the magnifier the viewport pans instead.
    if (config_.magnifierActive) return false;
    // A visibleColumns value of 0, or one that is not below the column count, turns scrolling off.
    // For example, 4 of 6 columns scrolls, but 6 of 6 does not.
    const int v = config_.visibleColumns;
    return v >= 1 && v < config_.columns;
}

void EditTileGrid::relayout() {
    // At least 1, so the cell size divisions below never divide by zero.
    const int columns = std::max(1, config_.columns);
    const int rows = std::max(1, config_.rows);
    const ResponsiveContext responsive(this);
    const double density = responsive.densityScale();
    inset_ = 8 * density;
    const double W = width();
    const double H = height();
    const bool magnified = config_.magnifierActive;
    // A square window counts as portrait.
    const bool portrait = H >= W;
    const bool band = config_.dynamicRowEnabled;
    // The magnifier shows a few big cells and pans over the rest; a scrollable grid shows a sliver of the next
    // column.
    double v = columns;
    // Example: a scrollable grid showing 4 columns divides its width by 4.3, so 0.3 of the next
    // column shows at the edge. A magnified portrait grid of 8 columns divides by 3.
    if (magnified)
        v = std::min(columns, portrait ? 3 : 5);
    else if (isScrollable())
        v = config_.visibleColumns + 0.3;
    // The band takes one row of height, above the board's rows.
    int u = rows + (band ? 1 : 0);
    if (magnified) u = std::min(u, portrait ? 5 : 3);
    const TileStyle style = config_.tileStyle ? config_.tileStyle->tileStyle : TileStyle::tovaka;
    const double innerW = std::max(0.0, W - 2 * inset_);
    const double innerH = std::max(0.0, H - 2 * inset_);
    // The final argument is 2 when the band is on, so the spacing can account for the band's two
    // extra gaps.
    cellGap_ = BoardTileSpacing::resolve(style, v, u, density, innerW, innerH, config_.tileSpacingScale, band ? 2 : 0);
    const double bandGap = band ? cellGap_ : 0;
    // Example: an inner width of 1000, v = 4.3 and a gap of 10 give (1000 − 33) / 4.3 ≈ 224.9. The
    // result is clamped at 0 so a tiny window gives no negative cells.
    cellWidth_ = std::max(0.0, (innerW - (v - 1) * cellGap_) / v);
    cellHeight_ = std::max(0.0, (innerH - (u - 1) * cellGap_ - 2 * bandGap) / u);
    // Unmagnified, the grid's rows start below the band's row. Under the magnifier the band stands
    // outside the panned content, so the rows start at the top.
    gridTopInset_ = band && !magnified ? cellHeight_ + 2 * bandGap + cellGap_ : 0;
    contentSize_ = QSizeF(columns * cellWidth_ + (columns - 1) * cellGap_,
                          gridTopInset_ + rows * cellHeight_ + (rows - 1) * cellGap_);

    // The layer fills the viewport unless it scrolls, when it takes the full content width, or is
    // magnified, when it takes the whole content size.
    QSizeF layerSize(innerW, innerH);
    if (magnified)
        layerSize = contentSize_;
    else if (isScrollable())
        layerSize.setWidth(contentSize_.width());
    // Rounded up, so a fractional content size never cuts off the last column's edge.
    layer_->resize(int(std::ceil(layerSize.width())), int(std::ceil(layerSize.height())));
    marks_->setGeometry(layer_->rect());
    dynamicTiles_.clear();
    // Band tiles that lie beyond the board's column count are left out.
    if (services_.dynamicRow)
        for (const auto& tile : services_.dynamicRow->state().tiles)
            if (tile && tile->gridColumn < columns) dynamicTiles_.push_back(tile);
    // Above the magnifier the band keeps a small height while it has no tiles.
    const double bandHeight = !band                   ? 0
                              : !magnified            ? cellHeight_ + 2 * bandGap
                              : dynamicTiles_.empty() ? DynamicRowBand::emptyPinnedHeight
                                                      : cellHeight_ + 2 * bandGap;
    // The band stands above the magnifier, never inside what it pans.
    if (magnified && band_ && band_->parentWidget() != this) band_->setParent(this);
    if (magnified) {
        placeMagnifier(band ? bandHeight : 0);
    } else {
        // The layer is taken back into the viewport before the magnifier is deleted, so deleting
        // the magnifier does not take the layer with it.
        if (magnifier_) {
            // Back into the plain window; the viewport goes without its content.
            layer_->setParent(viewport_);
            layer_->show();
            delete magnifier_;
            magnifier_ = nullptr;
        }
        viewport_->show();
        viewport_->setGeometry(QRectF(inset_, inset_, innerW, innerH).toRect());
        // The content may have narrowed, so the offset is clamped again before the layer is
        // placed.
        scrollOffset_ = std::clamp(scrollOffset_, 0.0, maxScrollOffset());
        placeLayer();
    }

    // The tiles are synced after the empty cells, and the marks are raised last, so they draw
    // above every tile.
    placeBand(bandHeight);
    syncEmptyCells();
    syncTileWidgets(false);
    marks_->raise();
    marks_->update();
    layer_->update();

    // Each control is 80 pixels plus the inset wide and spans the inner height at its edge of the
    // grid.
    const double controlWidth = inset_ + 80;
    leftControl_->setGeometry(QRectF(0, inset_, controlWidth, innerH).toRect());
    rightControl_->setGeometry(QRectF(W - controlWidth, inset_, controlWidth, innerH).toRect());
    leftControl_->setEdgeInset(inset_);
    rightControl_->setEdgeInset(inset_);
    leftControl_->setColor(config_.boardColor);
    rightControl_->setColor(config_.boardColor);
    updateScrollControls();
    // The selected tile's frame may have moved with the new cell sizes, so the overlay is rebuilt
    // from it.
    if (overlay_) overlay_->rebuild();
}

// Built once, when magnification turns on. After that, each call only refreshes its colour,
// content size and geometry.
void EditTileGrid::placeMagnifier(double bandHeight) {
    const double innerW = std::max(0.0, width() - 2 * inset_);
    const double innerH = std::max(0.0, height() - 2 * inset_);
    if (!magnifier_) {
        viewport_->hide();
        magnifier_ = new MagnifiedViewport(layer_, config_.boardColor, contentSize_.toSize(), this);
        magnifier_->setObjectName(QStringLiteral("editGridMagnifier"));
        magnifier_->show();
        // The grid decides first what a press on a tile means: a held press drags the tile, and only a slide
        // before the hold reaches the viewport's pan.
        for (WordTile* tile : std::as_const(tileWidgets_)) tile->installEventFilter(this);
    }
    magnifier_->setFadeColor(config_.boardColor);
    magnifier_->setContentSize(QSize(int(std::ceil(contentSize_.width())), int(std::ceil(contentSize_.height()))));
    // With a band, the magnifier starts one gap below the band's height.
    const double top = bandHeight > 0 ? bandHeight + cellGap_ : 0;
    magnifier_->setGeometry(QRectF(inset_, inset_ + top, innerW, std::max(0.0, innerH - top)).toRect());
    // Lowered so the band and scroll controls drawn over the grid stay above it.
    magnifier_->lower();
}

void EditTileGrid::syncEmptyCells() {
    // Later: a cell's own tap may be what changed the grid.
    for (EmptyCell* cell : emptyCells_) {
        cell->hide();
        cell->deleteLater();
    }
    emptyCells_.clear();
    // Marks every cell that a clamped tile covers. For example, a 2 × 1 tile at (0, 0) on a 3 × 2
    // grid leaves 4 free cells, and each gets an EmptyCell.
    Occupancy occupancy = GridPlacement::emptyOccupancy(config_.columns, config_.rows);
    for (const TileEntity& tile : tiles_)
        GridPlacement::markCells(occupancy, GridPlacement::clampedRect(tile, config_.columns, config_.rows));
    const QString addTileName = AppLocalizations::of(this).text(MessageId::editGridAddTile);
    for (int r = 0; r < config_.rows; ++r) {
        for (int c = 0; c < config_.columns; ++c) {
            if (occupancy[std::size_t(r)][std::size_t(c)]) continue;
            auto* cell = new EmptyCell(config_.boardColor, layer_);
            cell->setObjectName(QStringLiteral("editEmptyCell_%1_%2").arg(c).arg(r));
            // These properties are what emptyCellAt matches on.
            cell->setProperty("gridColumn", c);
            cell->setProperty("gridRow", r);
            cell->setAnimationsEnabled(animationsEnabled_);
            cell->setAccessibleName(addTileName);
            cell->setGeometry(cellRect(c, r).toRect());
            cell->setOnTap([this, c, r] { onEmptyCellTap(c, r); });
            cell->show();
            // Lowered beneath the tiles on the same layer.
            cell->lower();
            emptyCells_.push_back(cell);
        }
    }
}

// Linear search by the gridColumn and gridRow properties; returns null for a covered or
// out-of-range cell.
EmptyCell* EditTileGrid::emptyCellAt(int column, int row) const {
    for (EmptyCell* cell : emptyCells_)
        if (cell->property("gridColumn").toInt() == column && cell->property("gridRow").toInt() == row) return cell;
    return nullptr;
}

WordTile* EditTileGrid::tileWidget(const QString& id) const { return tileWidgets_.value(id, nullptr); }

// The batch preview applies only when a face function is set, is callable, and the tile is in the
// multi-selection; every other tile shows as stored.
TileEntity EditTileGrid::faceOf(const TileEntity& tile) const {
    if (!config_.batchFace || !*config_.batchFace) return tile;
    if (std::find(multiSelectedIds_.begin(), multiSelectedIds_.end(), tile.id) == multiSelectedIds_.end()) return tile;
    return (*config_.batchFace)(tile);
}

// Tracks which tiles show the preview, so a tile that leaves the selection gets its plain face
// back. Example: with A and B previewed and B deselected, B is reset to its stored tile, A keeps
// the preview, and the set becomes {A}.
void EditTileGrid::refreshFaces() {
    QSet<QString> previewed;
    for (const TileEntity& tile : tiles_) {
        WordTile* widget = tileWidgets_.value(tile.id, nullptr);
        if (!widget) continue;
        const bool showsPreview = config_.batchFace && std::find(multiSelectedIds_.begin(), multiSelectedIds_.end(),
                                                                 tile.id) != multiSelectedIds_.end();
        if (showsPreview) previewed.insert(tile.id);
        // A tile that neither shows nor showed the preview keeps its face untouched.
        if (showsPreview || previewedIds_.contains(tile.id)) widget->setTile(faceOf(tile));
    }
    previewedIds_ = std::move(previewed);
}

void EditTileGrid::selectionChanged() {
    marks_->update();
    // Faces are refreshed only while a preview is set or some tile still shows one.
    if (config_.batchFace || !previewedIds_.isEmpty()) refreshFaces();
}

// Deletes the widgets whose ids left tiles_, then creates or updates one WordTile for each tile.
// With glide, a changed box is animated over glideMs; otherwise the widget jumps to its box.
void EditTileGrid::syncTileWidgets(bool glide) {
    if (!faceStyle_) faceStyle_ = faceStyle();
    QSet<QString> ids;
    for (const TileEntity& tile : tiles_) ids.insert(tile.id);
    for (auto it = tileWidgets_.begin(); it != tileWidgets_.end();) {
        if (!ids.contains(it.key())) {
            it.value()->hide();
            it.value()->deleteLater();
            it = tileWidgets_.erase(it);
        } else {
            ++it;
        }
    }
    if (!faceStyle_) return;
    // Rebuilt in the same loop that calls faceOf, so refreshFaces later knows exactly which tiles
    // show the preview.
    previewedIds_.clear();
    for (const TileEntity& tile : tiles_) {
        if (config_.batchFace &&
            std::find(multiSelectedIds_.begin(), multiSelectedIds_.end(), tile.id) != multiSelectedIds_.end())
            previewedIds_.insert(tile.id);
        WordTile* widget = tileWidgets_.value(tile.id, nullptr);
        const QRect target = tileRect(tile).toRect();
        if (!widget) {
            widget = new WordTile(faceOf(tile), faceStyle_, layer_);
            widget->setObjectName(QStringLiteral("editTile_") + tile.id);
            widget->setAnimationsEnabled(animationsEnabled_);
            widget->installEventFilter(this);
            widget->setGeometry(target);
            widget->show();
            tileWidgets_.insert(tile.id, widget);
        } else {
            widget->setStyle(faceStyle_);
            widget->setTile(faceOf(tile));
            // Dragged tiles, and every tile when glide or animation is off, jump to their box
            // instead of gliding.
            const bool still = dragGroupIds_.contains(tile.id) || !glide || !animationsEnabled_;
            if (widget->geometry() != target) {
                if (still) {
                    widget->setGeometry(target);
                } else {
                    auto* glideAnimation = new QPropertyAnimation(widget, "geometry", widget);
                    glideAnimation->setDuration(glideMs);
                    glideAnimation->setEasingCurve(QEasingCurve::OutCubic);
                    glideAnimation->setEndValue(target);
                    // The animation is parented to the widget and deletes itself when it stops.
                    glideAnimation->start(QAbstractAnimation::DeleteWhenStopped);
                }
            }
        }
        // On a protected board presses go through the tiles, so the magnifier still pans there.
        widget->setAttribute(Qt::WA_TransparentForMouseEvents, !config_.contentEditable);
        // A member of the dragged group shows nothing in its box while the drag runs; the one under the finger
        // holds the press and only draws nothing.
        const bool carried = dragGroupIds_.contains(tile.id);
        const bool holdsPress = carried && pressedTileId_ == tile.id;
        setDrawnEmpty(widget, holdsPress);
        widget->setVisible(!carried || holdsPress);
        // Raised in tiles_ order above the empty cells; the marks are raised over them afterwards.
        widget->raise();
    }
    marks_->raise();
}

// During a drag, only the members of the dragged group still answer presses.
bool EditTileGrid::tileInteractive(const QString& id) const {
    if (!config_.contentEditable || editorOpen_) return false;
    if (dragAnchorId_ && !dragGroupIds_.contains(id)) return false;
    return true;
}

// Example: with a cell width of 100 and a gap of 10, the pitch is 110. At x = 205, c = 1 and 95 ≤
// 100, so the point is in cell 1. At x = 215, 105 > 100, so the point is in the gap and gives
// nothing. Right to left, x is measured from the layer's right edge.
std::optional<GridCell> EditTileGrid::cellAtLayerPoint(QPointF point) const {
    const double pitchX = cellWidth_ + cellGap_;
    const double pitchY = cellHeight_ + cellGap_;
    if (pitchX <= 0 || pitchY <= 0) return std::nullopt;
    const double fromStart = isRtl() ? layer_->width() - point.x() : point.x();
    const double fromTop = point.y() - gridTopInset_;
    if (fromStart < 0 || fromTop < 0) return std::nullopt;
    const int c = int(std::floor(fromStart / pitchX));
    const int r = int(std::floor(fromTop / pitchY));
    if (c >= config_.columns || r >= config_.rows) return std::nullopt;
    // The gaps between cells belong to no cell: the last cell entered stays the target.
    if (fromStart - c * pitchX > cellWidth_ || fromTop - r * pitchY > cellHeight_) return std::nullopt;
    return GridCell{c, r};
}

void EditTileGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Every size change recomputes the cells, which also rebuilds the empty cells and repositions
    // the tiles.
    relayout();
}

void EditTileGrid::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Empty cells take their names in the new language.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::LocaleChange) relayout();
}

// ---- Pointer input on tiles ----

bool EditTileGrid::eventFilter(QObject* watched, QEvent* event) {
    // Fingers on the window: counted for the two-finger gestures, never taken from the tiles.
    if (watched == touchWindow_.data()) {
        // Only touch events are passed on; the counting happens in handleTouch.
        if (event->type() == QEvent::TouchBegin || event->type() == QEvent::TouchUpdate ||
            event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel)
            handleTouch(event);
        return false;
    }

    auto* tileWidget = qobject_cast<WordTile*>(watched);
    // Events for anything other than the grid's own tile widgets go to the base filter unchanged.
    if (!tileWidget || !tileWidgets_.values().contains(tileWidget)) return QWidget::eventFilter(watched, event);
    const QString id = tileWidget->tile().id;
    // Presses, slides and releases the grid does not take go on to the tile (its press feedback) and, under the
    // magnifier, to the viewport's pan.
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Non-left presses, and presses on tiles that are not interactive, are swallowed, so
            // the tile shows no press feedback for them.
            if (mouse->button() != Qt::LeftButton) return true;
            if (!tileInteractive(id)) return true;
            onTilePress(id, mouse->position(), mouse->globalPosition());
            // Returning false lets the tile draw its press feedback and lets the magnifier start a
            // pan.
            return false;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!dragTileId_) return false;
            onDragMove(mouse->globalPosition());
            // Swallowed during a drag so the magnifier does not pan under the dragged tile.
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return true;
            // Stopped first, so releasing before the hold never starts a drag.
            longPress_->stop();
            if (dragTileId_) {
                onDragMove(mouse->globalPosition());
                finishDrag();
            } else if (pressedTileId_ == id && tileWidget->rect().contains(mouse->position().toPoint())) {
                pressedTileId_.reset();
                if (const TileEntity* tile = tileById(id); tile && tileInteractive(id)) handleTileTap(*tile);
            }
            pressedTileId_.reset();
            return false;
        }
        // Double clicks are swallowed, so a quick second press does nothing beyond the first tap.
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            return QWidget::eventFilter(watched, event);
    }
}

void EditTileGrid::onTilePress(const QString& id, QPointF localPos, QPointF globalPos) {
    const TileEntity* tile = tileById(id);
    if (!tile) return;
    // Marks the press as handled, so a deferred check queued by onWindowPress clears the flag
    // instead of dropping the selection.
    if (selectedTileId_) selectionTapHandled_ = true;
    pressedTileId_ = id;
    pressGlobal_ = globalPos;
    lastGlobal_ = globalPos;
    grabOffset_ = localPos;
    const GridRect rect = GridPlacement::clampedRect(*tile, config_.columns, config_.rows);
    // Finds which cell of the tile was grabbed. Example: a 2-wide tile pressed at x = 30 gives 0;
    // right to left, that column is mirrored to 1, because columns count from the right edge
    // there.
    int column = int(std::floor(localPos.x() / (cellWidth_ + cellGap_)));
    column = std::clamp(column, 0, rect.columnSpan - 1);
    if (isRtl()) column = rect.columnSpan - 1 - column;
    pointerGrabColumn_ = column;
    pointerGrabRow_ = std::clamp(int(std::floor(localPos.y() / (cellHeight_ + cellGap_))), 0, rect.rowSpan - 1);
    // The hold lasts longer under the magnifier, and it is not started at all while a two-finger
    // pan runs.
    if (!multiTouchPanActive_) longPress_->start(config_.magnifierActive ? magnifiedLongPressMs : longPressMs);
}

void EditTileGrid::onWindowPress(QWidget* widget) {
    // A press anywhere else in the window ends the single selection; presses on a tile or an overlay button are
    // handled by them.
    if (!overlay_ || widget->window() != window()) return;
    const bool onButton = overlay_->isAncestorOf(widget);
    const bool onTile = std::any_of(tileWidgets_.begin(), tileWidgets_.end(),
                                    [widget](WordTile* t) { return t == widget || t->isAncestorOf(widget); });
    if (onButton || onTile) return;
    selectionTapHandled_ = false;
    QPointer<EditTileGrid> self(this);
    // Deferred by one event loop turn, so the press reaches its target first and can set
    // selectionTapHandled_. The QPointer covers the grid being deleted in between.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        if (self->selectionTapHandled_) {
            self->selectionTapHandled_ = false;
            return;
        }
        if (self->selectedTileId_ && self->overlay_) self->setSelectedTile(std::nullopt);
    });
}

// ---- Dragging ----

void EditTileGrid::startDrag() {
    if (!pressedTileId_ || multiTouchPanActive_) return;
    const TileEntity* tile = tileById(*pressedTileId_);
    if (!tile) return;
    dragTileId_ = tile->id;
    dragTravel_ = 0;
    dragAnchorId_ = tile->id;
    // A group drag happens only when the held tile is itself in the multi-selection; otherwise
    // only the held tile moves, even in multi-select mode.
    const bool groupDrag = config_.multiSelect && std::find(multiSelectedIds_.begin(), multiSelectedIds_.end(),
                                                            tile->id) != multiSelectedIds_.end();
    dragGroupIds_.clear();
    if (groupDrag) {
        for (const QString& id : multiSelectedIds_) dragGroupIds_.insert(id);
    } else {
        dragGroupIds_.insert(tile->id);
    }
    // The grab cell is copied, so a later press cannot change the offset used for this drag.
    dragGrabColumn_ = pointerGrabColumn_;
    dragGrabRow_ = pointerGrabRow_;
    dropTarget_.reset();
    if (overlay_) removeSelectionOverlay();
    // The image must be grabbed before syncTileWidgets, which hides the group and makes the held
    // tile draw nothing.
    updateDragImage();
    syncTileWidgets(false);
    marks_->update();
    updateBand();
}

// Paints every group member into one picture, placed relative to the grabbed tile, and positions
// it so that the grabbed point stays under the finger.
void EditTileGrid::updateDragImage() {
    const TileEntity* anchor = dragAnchorId_ ? tileById(*dragAnchorId_) : nullptr;
    if (!anchor) {
        dragImage_->hide();
        return;
    }
    // Each member at its offset from the grabbed tile, at 105 %, in the size of its stored spans.
    const QRectF anchorBox = tileRect(*anchor);
    QRectF bounds;
    std::vector<std::pair<QRectF, QPixmap>> parts;
    for (const TileEntity& tile : tiles_) {
        if (!dragGroupIds_.contains(tile.id)) continue;
        WordTile* widget = tileWidgets_.value(tile.id);
        if (!widget) continue;
        const QRectF box = tileRect(tile).translated(-anchorBox.topLeft());
        // Scaled about each box's centre. For example, a 100 × 80 box becomes 105 × 84, shifted by
        // 2.5 left and 2 up.
        const QRectF scaled(box.center().x() - box.width() * 0.525, box.center().y() - box.height() * 0.525,
                            box.width() * 1.05, box.height() * 1.05);
        parts.emplace_back(scaled, widget->grab());
        bounds = bounds.united(scaled);
    }
    // Two spare pixels keep the rounded size from cutting off the last edge.
    QPixmap picture(bounds.size().toSize() + QSize(2, 2));
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const auto& [rect, pixmap] : parts)
            painter.drawPixmap(rect.translated(-bounds.topLeft()), pixmap, QRectF(pixmap.rect()));
    }
    static_cast<DragImage*>(dragImage_)->setPicture(picture);
    dragImage_->resize(picture.size());
    // Kept so onDragMove and finishDrag can turn the image's position back into the grabbed tile's
    // top-left.
    dragImage_->setProperty("anchorOffset", -bounds.topLeft());
    const QPointF finger = mapFromGlobal(lastGlobal_);
    const QPointF anchorTopLeft = finger - grabOffset_;
    dragImage_->move((anchorTopLeft + bounds.topLeft()).toPoint());
    dragImage_->show();
    dragImage_->raise();
}

void EditTileGrid::onDragMove(QPointF globalPos) {
    const QPointF delta = globalPos - lastGlobal_;
    // The travel adds up the full path, so finishDrag can tell a tap that wobbled from a real
    // move.
    dragTravel_ += std::hypot(delta.x(), delta.y());
    lastGlobal_ = globalPos;
    const QPointF anchorOffset = dragImage_->property("anchorOffset").toPointF();
    // The finger minus the grab offset is the grabbed tile's top-left; adding bounds.topLeft again
    // puts the image where updateDragImage placed it.
    dragImage_->move((mapFromGlobal(globalPos) - grabOffset_ - anchorOffset).toPoint());
    handleAutoScroll(globalPos);
    // Over a gap or outside the grid, no cell is found and the previous target stays.
    if (const auto cell = cellAtLayerPoint(layer_->mapFromGlobal(globalPos))) {
        // The target is the cell for the grabbed tile's top-left. Example: with the finger over
        // (5, 2) and the tile grabbed at its cell (1, 0), the target is (4, 2).
        const GridCell candidate{cell->column - dragGrabColumn_, cell->row - dragGrabRow_};
        if (!dropTarget_ || *dropTarget_ != candidate) {
            dropTarget_ = candidate;
            marks_->update();
        }
    }
}

// With a workable plan, each planned tile is previewed as part of the group or as displaced.
// Without one, the group is previewed as refused at the target, keeping each member's offset from
// the grabbed tile.
std::vector<EditTileGrid::Preview> EditTileGrid::dropPreviews() const {
    std::vector<Preview> previews;
    if (!dragAnchorId_ || !dropTarget_) return previews;
    const TileEntity* anchor = tileById(*dragAnchorId_);
    if (!anchor) return previews;
    const GridCell cell =
        edit_grid_plans::clampedDrop(tiles_, config_.columns, config_.rows, dragGroupIds_, *anchor, *dropTarget_);
    const auto plan = edit_grid_plans::dropPlan(tiles_, config_.columns, config_.rows, dragGroupIds_, *anchor, cell);
    if (plan && !plan->empty()) {
        for (const auto& [id, planned] : plan->entries()) {
            const TileEntity* tile = tileById(id);
            if (!tile) continue;
            const GridRect r = GridPlacement::clampedRect(*tile, config_.columns, config_.rows);
            previews.push_back({cellRect(planned.column, planned.row, r.columnSpan, r.rowSpan),
                                dragGroupIds_.contains(id) ? PreviewKind::group : PreviewKind::displaced});
        }
        return previews;
    }
    for (const TileEntity& tile : tiles_) {
        if (!dragGroupIds_.contains(tile.id)) continue;
        const GridRect r = GridPlacement::clampedRect(tile, config_.columns, config_.rows);
        previews.push_back({cellRect(cell.column + tile.gridColumn - anchor->gridColumn,
                                     cell.row + tile.gridRow - anchor->gridRow, r.columnSpan, r.rowSpan),
                            PreviewKind::refused});
    }
    return previews;
}

void EditTileGrid::finishDrag() {
    stopAutoScroll();
    const std::optional<QString> taken = dragTileId_;
    dragTileId_.reset();
    dragImage_->hide();
    if (!taken) return;
    // A drag that travelled no more than tapTravel counts as a tap on the grabbed tile.
    if (dragTravel_ <= tapTravel) {
        resetDrag();
        const TileEntity* tile = tileById(*taken);
        if (tile && !editorOpen_) handleTileTap(*tile);
        return;
    }
    if (!dragAnchorId_ || !dropTarget_) {
        resetDrag();
        return;
    }
    const TileEntity* anchor = tileById(*dragAnchorId_);
    if (!anchor) {
        resetDrag();
        return;
    }
    const TileEntity grabbed = *anchor;
    const GridCell cell =
        edit_grid_plans::clampedDrop(tiles_, config_.columns, config_.rows, dragGroupIds_, grabbed, *dropTarget_);
    const auto plan = edit_grid_plans::dropPlan(tiles_, config_.columns, config_.rows, dragGroupIds_, grabbed, cell);
    // A drop that would move nothing is dropped without a write.
    if (!plan || !edit_grid_plans::movesAnything(tiles_, *plan)) {
        resetDrag();
        return;
    }
    // A group drag keeps the multi-selection afterwards; a single-tile drag clears the selection.
    const bool groupDrag = dragGroupIds_.size() >= 2 && dragGroupIds_.contains(grabbed.id);
    const QPointF anchorOffset = dragImage_->property("anchorOffset").toPointF();
    // The image's position plus the anchor offset is the grabbed tile's top-left, mapped into the
    // layer's coordinates.
    const QPointF landing = layer_->mapFrom(this, dragImage_->pos() + anchorOffset.toPoint());
    onDrop(grabbed, cell, landing);
    if (!groupDrag) clearSelectionAfterDrag();
}

void EditTileGrid::resetDrag() {
    dragAnchorId_.reset();
    dragGroupIds_.clear();
    dropTarget_.reset();
    dragImage_->hide();
    syncTileWidgets(false);
    marks_->update();
    updateBand();
}

void EditTileGrid::clearSelectionAfterDrag() {
    // Also tells listeners that nothing is selected and that multi-select mode is off.
    removeSelectionOverlay();
    selectedTileId_.reset();
    multiSelectedIds_.clear();
    selectionChanged();
    emit selectionCountChanged(0);
    emit multiSelectChanged(false);
}

// The plan is computed again from the current tiles. The before and after lists hold only the
// planned tiles, in plan order, for the undo record.
QCoro::Task<void> EditTileGrid::onDrop(TileEntity grabbed, GridCell cell, std::optional<QPointF> landing) {
    const auto plan = edit_grid_plans::dropPlan(tiles_, config_.columns, config_.rows, dragGroupIds_, grabbed, cell);
    if (!plan || plan->empty()) {
        resetDrag();
        co_return;
    }
    std::vector<TileEntity> before;
    for (const auto& [id, planned] : plan->entries())
        if (const TileEntity* tile = tileById(id)) before.push_back(*tile);
    std::vector<TileEntity> next = tiles_;
    for (TileEntity& tile : next)
        if (const GridCell* planned = plan->find(tile.id))
            tile = tile.copyWith({.gridColumn = planned->column, .gridRow = planned->row});
    std::vector<TileEntity> after;
    for (const auto& [id, planned] : plan->entries())
        if (const TileEntity* tile = findTile(next, id)) after.push_back(*tile);

    // The grid shows the result at once; the dropped tile starts where it was released and glides into its cell.
    tiles_ = std::move(next);
    landingTileId_ = grabbed.id;
    // The drag state is cleared before the sync, so the group members show again and glide instead
    // of jumping.
    dragAnchorId_.reset();
    dragGroupIds_.clear();
    dropTarget_.reset();
    if (WordTile* widget = tileWidgets_.value(grabbed.id); widget && landing) {
        // Starting the grabbed widget at the release point makes its glide run from there into its
        // cell.
        widget->move(landing->toPoint());
        widget->show();
    }
    syncEmptyCells();
    syncTileWidgets(true);
    marks_->update();
    updateBand();
    landingTileId_.reset();

    TileWrites writes;
    writes.updated = after;
    UndoRecord record = services_.undo.moveTilesRecord(config_.boardId, std::move(before), std::move(after));
    QCoro::Task<bool> writing = write(std::move(writes), std::move(record));
    co_await writing;
}

// ---- Writing ----

QCoro::Task<bool> EditTileGrid::write(TileWrites writes, std::optional<UndoRecord> undo) {
    QPointer<EditTileGrid> self(this);
    TileRepository* repository = &services_.tiles;
    QString failure;
    try {
        QCoro::Task<void> writing = repository->applyTileWrites(std::move(writes), std::move(undo));
        co_await writing;
        co_return true;
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    qCWarning(lcBoard).noquote() << "[Edit] writing the grid failed:" << failure;
    if (!self) co_return false;
    self->reportFailure(failure);
    QCoro::Task<void> reading = self->reread();
    co_await reading;
    co_return false;
}

void EditTileGrid::reportFailure(const QString& text) {
    // The catalogue's general "Error: <text>".
    const QString message = AppLocalizations::of(this).text(MessageId::homeError, {text});
    // Uses the caller's message callback when one is given, and a toast on the grid otherwise.
    if (services_.showMessage)
        services_.showMessage(message);
    else
        AppToast::show(this, message, ToastType::error);
}

// Replaces the grid's tiles with the stored ones unless the grid has been deleted or a drag is
// running. A failed read is only logged.
QCoro::Task<void> EditTileGrid::reread() {
    QPointer<EditTileGrid> self(this);
    TileRepository* repository = &services_.tiles;
    const QString boardId = config_.boardId;
    try {
        QCoro::Task<TileList> reading = repository->getTilesForBoard(boardId);
        TileList tiles = co_await reading;
        if (self && !self->dragAnchorId_) self->setTiles(std::move(tiles));
    } catch (...) {
        qCWarning(lcBoard).noquote() << "[Edit] reading the board again failed:"
                                     << describeError(std::current_exception());
    }
}

}  // namespace tovaka
