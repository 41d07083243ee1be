// The edit grid's dynamic row band: its place in the layout, its inputs, and what its requests do to the shared row.

#include "presentation/board/dynamic_row_notifier.h"
#include "presentation/board_edit/dynamic_row_band.h"
#include "presentation/board_edit/edit_grid_widgets.h"
#include "presentation/board_edit/edit_tile_grid.h"
#include "presentation/widgets/word_tile.h"

namespace tovaka {

DynamicRowBand* EditTileGrid::dynamicRowBand() const { return band_.data(); }

// When the dynamic row is turned off, the band is hidden at once and deleted later on the event
// loop, and band_ is cleared so that turning the row on again builds a new band. Each call ends
// here without placing anything.
void EditTileGrid::placeBand(double bandHeight) {
    if (!config_.dynamicRowEnabled) {
        if (band_) {
            band_->hide();
            band_->deleteLater();
            band_ = nullptr;
        }
        return;
    }
    if (!band_) {
        // Each service action first checks that its callback is set, since the services may leave
        // any of them empty. The tile actions go through the grid's own start and reorder methods,
        // so their editorOpen_ and service guards apply.
        DynamicRowBandActions actions{
            .generate =
                [this](const QString& topic) {
                    if (services_.generateDynamicRow) services_.generateDynamicRow(topic);
                },
            .clear =
                [this] {
                    if (services_.clearDynamicRow) services_.clearDynamicRow();
                },
            .colorChanged =
                [this](const std::optional<QString>& hex) {
                    if (services_.setDynamicRowColor) services_.setDynamicRowColor(hex);
                },
            .editTile = [this](const TileEntity& tile) { startEditDynamic(tile); },
            .createTile = [this](int column) { startCreateDynamic(column); },
            .reorder = [this](const TileEntity& tile, int column) { reorderDynamicTile(tile, column); },
            .colorName = services_.colorName};
        // The band is created only once and starts in the layer; the branch below may move it to
        // the grid.
        band_ = new DynamicRowBand(std::move(actions), services_.icons, layer_);
        band_->setAnimationsEnabled(animationsEnabled_);
    }
    // Inside the grid the band is the top of the layer and scrolls with it; above the magnifier it stays put.
    if (config_.magnifierActive) {
        // While pinned, the band is a child of the grid itself and is inset on every side. Its
        // width clamps at zero, so width 10 with inset 8 gives 10 − 16 = −6, which becomes 0.
        if (band_->parentWidget() != this) band_->setParent(this);
        band_->setGeometry(QRectF(inset_, inset_, std::max(0.0, width() - 2 * inset_), bandHeight).toRect());
    } else {
        // While unpinned, the band spans the whole layer at its top, so it moves with the layer's
        // scroll position.
        if (band_->parentWidget() != layer_) band_->setParent(layer_);
        band_->setGeometry(QRectF(0, 0, layer_->width(), bandHeight).toRect());
    }
    // The inputs are pushed before show, so the first paint already uses the current tiles and
    // cell sizes.
    updateBand();
    band_->show();
}

void EditTileGrid::updateBand() {
    if (!band_) return;
    // The face style is computed on first use and kept for later calls.
    if (!faceStyle_) faceStyle_ = faceStyle();
    // The top inset is one cell gap whenever the row is enabled, and zero otherwise.
    const double bandGap = config_.dynamicRowEnabled ? cellGap_ : 0;
    // The band is not interactive during a drag, while the editor is open or in multi-select. The
    // column count never goes below 1.
    band_->setInputs({.tiles = dynamicTiles_,
                      .columns = std::max(1, config_.columns),
                      .cellWidth = cellWidth_,
                      .cellHeight = cellHeight_,
                      .gap = cellGap_,
                      .emptyCellColor = config_.boardColor,
                      .tileStyle = faceStyle_,
                      .isGenerating = config_.isGenerating,
                      .progress = config_.dynamicRowProgress,
                      .bandColorHex = config_.dynamicRowColor,
                      .topInset = bandGap,
                      .pinned = config_.magnifierActive,
                      .interactive = !dragAnchorId_ && !editorOpen_ && !config_.multiSelect});
}

void EditTileGrid::onDynamicRowChanged() {
    // The band's height above the magnifier follows whether the row has tiles.
    relayout();
}

}  // namespace tovaka
