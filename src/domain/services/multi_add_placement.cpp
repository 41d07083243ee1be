/*
 * Turns the non-empty drafts of a multi-add into new 1×1 tiles placed on the board's free cells in
 * reading order. buildTiles filters the drafts with effectiveDrafts, takes free cells from
 * referenceOccupancy of the surviving tiles, and pairs drafts with cells in order. overflowCount
 * tells in advance how many drafts will not fit.
 */
#include "domain/services/multi_add_placement.h"

#include <algorithm>

namespace tovaka {

MultiAddDraft MultiAddDraft::copyWith(std::optional<QString> newWord, Patch<WordCategory> newCategory) const {
    MultiAddDraft copy = *this;
    if (newWord) copy.word = *newWord;
    // The Patch decides whether the category is kept or changed; the word is replaced only when
    // one is given.
    copy.category = newCategory.applyTo(category);
    return copy;
}

// A draft with no image and a word of only spaces counts as empty.
bool MultiAddDraft::isEmpty() const { return imagePath.isEmpty() && word.trimmed().isEmpty(); }

QString MultiAddDraft::pickKey() const {
    // Catalogue ids take precedence over the path; a draft with both ids is keyed as "tovaka:"
    // followed by its id.
    if (tovakaId) return QStringLiteral("tovaka:") + QString::number(*tovakaId);
    if (arasaacId) return QStringLiteral("arasaac:") + QString::number(*arasaacId);
    return imagePath;
}

int MultiAddResult::imageOnlyCount() const {
    return int(
        std::count_if(tiles.begin(), tiles.end(), [](const TileEntity& tile) { return tile.wordHebrew.isEmpty(); }));
}

std::vector<MultiAddDraft> MultiAddPlacement::effectiveDrafts(const std::vector<MultiAddDraft>& drafts) {
    std::vector<MultiAddDraft> effective;
    std::copy_if(drafts.begin(), drafts.end(), std::back_inserter(effective),
                 [](const MultiAddDraft& draft) { return !draft.isEmpty(); });
    return effective;
}

// Dynamic-row tiles take no grid cells, so they are left out before the cells are marked.
Occupancy MultiAddPlacement::referenceOccupancy(const std::vector<TileEntity>& tiles) {
    std::vector<TileEntity> gridTiles;
    std::copy_if(tiles.begin(), tiles.end(), std::back_inserter(gridTiles),
                 [](const TileEntity& tile) { return !tile.isDynamicRow; });
    return GridPlacement::buildOccupancy(gridTiles);
}

int MultiAddPlacement::overflowCount(const Occupancy& occupancy, int columns, int rows, int count) {
    // For example, 5 drafts and 3 free cells give 2; the result is never negative.
    return std::max(0, count - GridPlacement::freeCellCount(occupancy, columns, rows));
}

std::vector<TileEntity> MultiAddPlacement::buildTiles(const BuildInput& input) {
    const std::vector<MultiAddDraft> drafts = effectiveDrafts(input.drafts);
    std::vector<TileEntity> tiles;
    if (drafts.empty()) return tiles;
    const std::vector<GridCell> cells = GridPlacement::freeCellsInReadingOrder(
        referenceOccupancy(input.survivors), input.columns, input.rows, int(drafts.size()));
    // Drafts beyond the number of free cells get no tile, so the last drafts in order are dropped.
    const std::size_t count = std::min(drafts.size(), cells.size());
    for (std::size_t i = 0; i < count; ++i) {
        const MultiAddDraft& draft = drafts[i];
        const QString word = draft.word.trimmed();
        // newTileId is called once per tile. A draft with no word is set to show its picture only,
        // and nikud is looked up by draft id, with none if absent. sortOrder continues after
        // maxSortOrder, so a maximum of 7 gives 8, 9 and so on.
        TileEntity tile{
            .id = input.newTileId(),
            .boardId = input.boardId,
            .wordHebrew = word,
            .wordCategory = draft.category.value_or(WordCategory::noun),
            .imageSource = draft.imageSource,
            .imagePath = draft.imagePath,
            .tovakaId = draft.tovakaId,
            .imagePinned = false,
            .arasaacId = draft.arasaacId,
            .source = QStringLiteral("manual"),
            .soundSource = SoundSource::tts,
            .tileShape = TileShape::rounded,
            .tileAction = TileAction::addWord,
            .displayMode = word.isEmpty() ? std::optional(TileDisplayMode::pictureOnly) : std::nullopt,
            .nikudText = input.nikudByDraftId.value(draft.id, std::nullopt),
            .gridColumn = cells[i].column,
            .gridRow = cells[i].row,
            .gridColumnSpan = 1,
            .gridRowSpan = 1,
            .sortOrder = input.maxSortOrder + 1 + int(i),
            .createdAt = input.now,
            .updatedAt = input.now,
        };
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

}  // namespace tovaka
