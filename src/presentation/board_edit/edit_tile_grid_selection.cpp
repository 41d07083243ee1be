// The edit grid's selection, its overlay with the resize arrows, deletion and the hand-off to the tile editor.

#include <QApplication>
#include <QTimer>
#include <algorithm>

#include "core/localization/app_localizations.h"
#include "core/util/describe_error.h"
#include "data/services/undo_redo_service.h"
#include "presentation/board/dynamic_row_notifier.h"
#include "presentation/board_edit/edit_grid_widgets.h"
#include "presentation/board_edit/edit_tile_grid.h"
#include "presentation/widgets/app_toast.h"

namespace tovaka {

// This compares counts only: it is true when there are tiles and at least as many selected ids as
// tiles.
bool EditTileGrid::allSelected() const { return !tiles_.empty() && multiSelectedIds_.size() >= tiles_.size(); }

void EditTileGrid::setSelectedTile(std::optional<QString> id) {
    selectedTileId_ = std::move(id);
    // Clearing the selection also removes the overlay. The marks repaint in both cases.
    if (!selectedTileId_) removeSelectionOverlay();
    marks_->update();
}

void EditTileGrid::handleTileTap(const TileEntity& tile) {
    if (config_.multiSelect) {
        toggleTileSelection(tile.id);
        return;
    }
    // In single-select mode, every tap sets selectionTapHandled_. Tapping the tile that is already
    // selected deselects it.
    selectionTapHandled_ = true;
    if (selectedTileId_ == tile.id) {
        setSelectedTile(std::nullopt);
        return;
    }
    const auto multi = board_edit_selection::multiSelectionAfterTileTap(selectedTileId_, tile.id);
    // When the helper gives no multi-selection, the tap selects this tile alone. Its overlay is
    // built on the next event-loop turn, guarded by the grid's QPointer.
    if (!multi) {
        selectedTileId_ = tile.id;
        marks_->update();
        QPointer<EditTileGrid> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->showSelectionOverlay();
        });
        return;
    }
    // Otherwise the single selection and its overlay give way to the returned ids. Multi-select is
    // entered with a reported count of two.
    removeSelectionOverlay();
    selectedTileId_.reset();
    multiSelectedIds_ = *multi;
    selectionChanged();
    emit multiSelectChanged(true);
    emit selectionCountChanged(2);
}

void EditTileGrid::toggleTileSelection(const QString& id) {
    const auto it = std::find(multiSelectedIds_.begin(), multiSelectedIds_.end(), id);
    if (it != multiSelectedIds_.end())
        multiSelectedIds_.erase(it);
    else
        multiSelectedIds_.push_back(id);
    selectionChanged();
    const int n = int(multiSelectedIds_.size());
    // With two or more ids left, the grid stays in multi-select.
    if (n > 1) {
        emit selectionCountChanged(n);
        return;
    }
    // With one or no id left, the grid leaves multi-select. The helper picks the id that stays
    // selected, if any. Its overlay is shown on the next turn only if that id is still the
    // selection then.
    const std::optional<QString> remaining = board_edit_selection::singleSelectionAfterMultiToggle(multiSelectedIds_);
    multiSelectedIds_.clear();
    selectedTileId_ = remaining;
    selectionChanged();
    emit selectionCountChanged(0);
    emit multiSelectChanged(false);
    if (remaining) {
        QPointer<EditTileGrid> self(this);
        QTimer::singleShot(0, this, [self, remaining] {
            if (self && self->selectedTileId_ == remaining) self->showSelectionOverlay();
        });
    }
}

void EditTileGrid::selectAllTiles() {
    multiSelectedIds_.clear();
    for (const TileEntity& tile : tiles_) multiSelectedIds_.push_back(tile.id);
    selectionChanged();
    emit selectionCountChanged(int(multiSelectedIds_.size()));
}

// This also clears a single selection and emits both signals. exitMultiSelect below does the same
// clearing without any signal.
void EditTileGrid::deselectAllTiles() {
    removeSelectionOverlay();
    selectedTileId_.reset();
    multiSelectedIds_.clear();
    selectionChanged();
    emit selectionCountChanged(0);
    emit multiSelectChanged(false);
}

void EditTileGrid::exitMultiSelect() {
    removeSelectionOverlay();
    selectedTileId_.reset();
    multiSelectedIds_.clear();
    selectionChanged();
}

QCoro::Task<void> EditTileGrid::deleteSelectedTiles() {
    if (multiSelectedIds_.empty()) co_return;
    std::vector<TileEntity> collected;
    TileWrites writes;
    // An id with no matching tile still goes into the deletion, but into the undo record only
    // through the tiles that were found.
    for (const QString& id : multiSelectedIds_) {
        if (const TileEntity* tile = tileById(id)) collected.push_back(*tile);
        writes.deletedIds << id;
    }
    std::optional<UndoRecord> record = services_.undo.deleteTilesRecord(config_.boardId, collected);
    // Shown at once; the store's next list confirms it.
    std::erase_if(tiles_, [&writes](const TileEntity& t) { return writes.deletedIds.contains(t.id); });
    multiSelectedIds_.clear();
    syncEmptyCells();
    syncTileWidgets(false);
    marks_->update();
    emit multiSelectChanged(false);
    QCoro::Task<bool> writing = write(std::move(writes), std::move(record));
    co_await writing;
}

void EditTileGrid::onEmptyCellTap(int column, int row) {
    if (!config_.contentEditable || dragAnchorId_ || editorOpen_) return;
    if (config_.multiSelect) return;
    // When a tile is selected, the first tap on an empty cell only deselects it; creating a tile
    // takes a second tap.
    if (selectedTileId_) {
        setSelectedTile(std::nullopt);
        return;
    }
    startCreate(column, row);
}

// ---- The overlay ----

void EditTileGrid::showSelectionOverlay() {
    removeSelectionOverlay();
    // An overlay is built only for a single selected tile that still exists, outside multi-select,
    // while the layer or the grid is visible. It belongs to the top-level window.
    if (!selectedTileId_ || !tileById(*selectedTileId_) || config_.multiSelect) return;
    if (!layer_->isVisible() && !isVisible()) return;
    QWidget* host = window();
    if (!host) return;
    overlay_ = new EditSelectionOverlay(*this, host);
    watchWindowPresses(true);
}

void EditTileGrid::removeSelectionOverlay() {
    // Window presses stop being watched even when no overlay exists.
    watchWindowPresses(false);
    if (!overlay_) return;
    overlay_->hide();
    overlay_->deleteLater();
    overlay_ = nullptr;
}

void EditTileGrid::refreshSelectionOverlay() {
    QPointer<EditTileGrid> self(this);
    // With animations on, the rebuild waits refreshOverlayMs; otherwise it runs on the next turn.
    // It goes ahead only if the grid, the selection and the overlay all still exist.
    QTimer::singleShot(animationsEnabled_ ? refreshOverlayMs : 0, this, [self] {
        if (self && self->selectedTileId_ && self->overlay_) self->overlay_->rebuild();
    });
}

void EditTileGrid::overlayButtonTapped() { selectionTapHandled_ = true; }

void EditTileGrid::shakeSelection() {
    if (!overlay_) return;
    // The first offset applies at once, and offset i follows after i × shakeStepMs. The last
    // offset is 0, so the overlay comes to rest in place. With animations off, all six timers fire
    // in order on the next turn.
    static constexpr double offsets[] = {8, -8, 6, -6, 3, -3, 0};
    QPointer<EditSelectionOverlay> overlay = overlay_;
    overlay->setShakeOffset(offsets[0]);
    for (int i = 1; i < 7; ++i) {
        const double offset = offsets[i];
        QTimer::singleShot(animationsEnabled_ ? i * shakeStepMs : 0, this, [overlay, offset] {
            if (overlay) overlay->setShakeOffset(offset);
        });
    }
}

void EditTileGrid::showRefusal() {
    // As for a resize the planner refuses: the overlay shakes, with no text.
    shakeSelection();
}

QCoro::Task<void> EditTileGrid::commitResize(TileEntity tile, int columnSpan, int rowSpan) {
    // Spans equal to the current ones do nothing. Others are clamped to 1..columns and 1..rows, so
    // a column span of 9 on a 6-column board becomes 6.
    if (columnSpan == tile.gridColumnSpan && rowSpan == tile.gridRowSpan) co_return;
    const int cs = std::clamp(columnSpan, 1, std::max(config_.columns, 1));
    const int rs = std::clamp(rowSpan, 1, std::max(config_.rows, 1));
    const auto plan = GridPlacement::computeResizePlan(tiles_, config_.columns, config_.rows, tile.id,
                                                       {tile.gridColumn, tile.gridRow, cs, rs});
    // A missing plan means the planner found no room for the new spans.
    if (!plan) {
        showRefusal();
        co_return;
    }
    std::vector<TileEntity> before{tile};
    std::vector<TileEntity> after{tile.copyWith({.gridColumnSpan = cs, .gridRowSpan = rs})};
    // Only tiles the plan actually moves join before and after, so the write and the undo record
    // hold only real changes.
    for (const auto& [id, cell] : plan->entries()) {
        if (id == tile.id) continue;
        const TileEntity* other = tileById(id);
        if (!other || (other->gridColumn == cell.column && other->gridRow == cell.row)) continue;
        before.push_back(*other);
        after.push_back(other->copyWith({.gridColumn = cell.column, .gridRow = cell.row}));
    }
    // The new spans and positions are applied to the shown tiles before the write is awaited.
    for (const TileEntity& changed : after)
        for (TileEntity& shown : tiles_)
            if (shown.id == changed.id) shown = changed;
    syncEmptyCells();
    syncTileWidgets(true);
    marks_->update();

    TileWrites writes;
    writes.updated = after;
    UndoRecord record = services_.undo.moveTilesRecord(config_.boardId, std::move(before), std::move(after));
    QCoro::Task<bool> writing = write(std::move(writes), std::move(record));
    co_await writing;
}

// ---- The tile editor ----

void EditTileGrid::startEdit(const TileEntity& tile) {
    if (editorOpen_ || !services_.openTileEditor) return;
    setSelectedTile(std::nullopt);
    openEditor(tile, tile.gridColumn, tile.gridRow, false);
}

void EditTileGrid::startCreate(int column, int row) {
    if (editorOpen_ || !services_.openTileEditor) return;
    openEditor(std::nullopt, column, row, false);
}

void EditTileGrid::startCreateDynamic(int column) {
    if (editorOpen_ || !services_.openTileEditor) return;
    openEditor(std::nullopt, column, 0, true);
}

void EditTileGrid::startEditDynamic(const TileEntity& tile) {
    if (editorOpen_ || !services_.openTileEditor) return;
    openEditor(tile, tile.gridColumn, 0, true);
}

void EditTileGrid::reorderDynamicTile(const TileEntity& tile, int column) {
    // Without the row service, nothing is reordered.
    if (!services_.dynamicRow) return;
    // Positions among all of the row's tiles, also those beyond the board's columns.
    const TileList& all = services_.dynamicRow->state().tiles;
    const auto it = std::find_if(all.begin(), all.end(), [&tile](const auto& t) { return t && t->id == tile.id; });
    if (it == all.end()) return;
    const int from = int(it - all.begin());
    // The target is clamped to the row's index range. An empty row never gets here, because the
    // search above fails first.
    services_.dynamicRow->reorder(from, std::clamp(column, 0, int(all.size()) - 1));
}

void EditTileGrid::handleDynamicEditResult(const std::optional<TileEditResult>& result, bool isNew) {
    // With no result or no row service, nothing changes.
    if (!result || !services_.dynamicRow) return;
    // The row lives only in the shared state: nothing is stored and nothing is recorded.
    if (const auto* deleted = std::get_if<TileEditDeleted>(&*result)) {
        services_.dynamicRow->removeTile(deleted->id);
        return;
    }
    // Whatever the editor returned, the tile is forced into the dynamic row at row 0 with single
    // spans.
    const TileEntity saved = std::get<TileEditSaved>(*result).tile.copyWith(
        {.isDynamicRow = true, .gridRow = 0, .gridColumnSpan = 1, .gridRowSpan = 1});
    if (isNew)
        services_.dynamicRow->addTile(saved);
    else
        services_.dynamicRow->updateTile(saved);
}

QCoro::Task<void> EditTileGrid::openEditor(std::optional<TileEntity> tile, int column, int row, bool dynamicRow) {
    // editorOpen_ blocks a second editor, and the band is updated so it is not interactive while
    // editing.
    editorOpen_ = true;
    updateBand();
    QPointer<EditTileGrid> self(this);
    std::vector<TileEntity> among;
    if (dynamicRow) {
        // Dynamic tiles that are null are skipped. The editor then sees a single-row grid.
        for (const auto& t : dynamicTiles_)
            if (t) among.push_back(*t);
    } else {
        among = tiles_;
    }
    TileEditRequest request{.boardId = config_.boardId,
                            .workspace = config_.workspace,
                            .tile = tile,
                            .column = column,
                            .row = row,
                            .columns = config_.columns,
                            .rows = dynamicRow ? 1 : config_.rows,
                            .tiles = std::move(among),
                            .textScale = config_.textScale,
                            .imageScale = config_.imageScale};
    std::optional<TileEditResult> result;
    // The callback is copied before the await. An exception is logged and leaves the result empty.
    OpenTileEditor open = services_.openTileEditor;
    try {
        QCoro::Task<std::optional<TileEditResult>> editing = open(std::move(request));
        result = co_await editing;
    } catch (...) {
        qCWarning(lcBoard).noquote() << "[Edit] the tile editor failed:" << describeError(std::current_exception());
    }
    // Only the guarded pointer is used after resuming. editorOpen_ is reset even after a failure.
    if (!self) co_return;
    self->editorOpen_ = false;
    self->updateBand();
    if (dynamicRow) {
        self->handleDynamicEditResult(result, !tile.has_value());
        co_return;
    }
    QCoro::Task<void> applying = self->handleEditResult(std::move(result), std::move(tile));
    co_await applying;
}

QCoro::Task<void> EditTileGrid::handleEditResult(std::optional<TileEditResult> result,
                                                 std::optional<TileEntity> oldTile) {
    if (!result) co_return;
    const QString boardId = config_.boardId;
    if (const auto* deleted = std::get_if<TileEditDeleted>(&*result)) {
        // The undo record uses the tile passed in, or else the tile found by id. Without either,
        // the deletion is written with no record.
        std::optional<TileEntity> known = oldTile;
        if (!known)
            if (const TileEntity* t = tileById(deleted->id)) known = *t;
        TileWrites writes;
        writes.deletedIds << deleted->id;
        std::optional<UndoRecord> record;
        if (known) record = services_.undo.deleteTileRecord(boardId, *known);
        std::erase_if(tiles_, [&deleted](const TileEntity& t) { return t.id == deleted->id; });
        syncEmptyCells();
        syncTileWidgets(false);
        QCoro::Task<bool> writing = write(std::move(writes), std::move(record));
        co_await writing;
        co_return;
    }
    const TileEntity saved = std::get<TileEditSaved>(*result).tile;
    TileWrites writes;
    std::optional<UndoRecord> record;
    if (!oldTile) {
        // A new tile is appended locally and written as a creation with its own record.
        writes.created.push_back(saved);
        record = services_.undo.createTileRecord(boardId, saved);
        tiles_.push_back(saved);
    } else {
        const TileEntity& o = *oldTile;
        std::vector<TileEntity> befores;
        std::vector<TileEntity> afters;
        const bool placeChanged = saved.gridColumn != o.gridColumn || saved.gridRow != o.gridRow ||
                                  saved.gridColumnSpan != o.gridColumnSpan || saved.gridRowSpan != o.gridRowSpan;
        if (placeChanged) {
            // A changed place or span goes through the same planner as a resize, with spans
            // clamped to the board.
            const GridRect rect{saved.gridColumn, saved.gridRow,
                                std::clamp(saved.gridColumnSpan, 1, std::max(config_.columns, 1)),
                                std::clamp(saved.gridRowSpan, 1, std::max(config_.rows, 1))};
            const auto plan = GridPlacement::computeResizePlan(tiles_, config_.columns, config_.rows, saved.id, rect);
            if (!plan) {
                // The tiles in the way cannot all be moved: the save would overlap them, so it is refused like
                // a resize without room, on the tile it was made for.
                selectedTileId_ = saved.id;
                showSelectionOverlay();
                showRefusal();
                co_return;
            }
            for (const auto& [id, cell] : plan->entries()) {
                if (id == saved.id) continue;
                const TileEntity* other = tileById(id);
                if (!other || (other->gridColumn == cell.column && other->gridRow == cell.row)) continue;
                befores.push_back(*other);
                afters.push_back(other->copyWith({.gridColumn = cell.column, .gridRow = cell.row}));
            }
        }
        writes.updated.push_back(saved);
        for (const TileEntity& moved : afters) writes.updated.push_back(moved);
        // When only the edited tile changes, an update record is used. Otherwise one move record
        // lists the edited tile first and then every moved tile, so undo restores them together.
        if (afters.empty()) {
            record = services_.undo.updateTileRecord(boardId, o, saved);
        } else {
            std::vector<TileEntity> before{o};
            before.insert(before.end(), befores.begin(), befores.end());
            std::vector<TileEntity> after{saved};
            after.insert(after.end(), afters.begin(), afters.end());
            record = services_.undo.moveTilesRecord(boardId, std::move(before), std::move(after));
        }
        // The updated tiles are applied locally before the write.
        for (const TileEntity& changed : writes.updated)
            for (TileEntity& shown : tiles_)
                if (shown.id == changed.id) shown = changed;
    }
    syncEmptyCells();
    syncTileWidgets(true);
    marks_->update();
    QCoro::Task<bool> writing = write(std::move(writes), std::move(record));
    co_await writing;
}

}  // namespace tovaka
