#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/util/patch.h"
#include "domain/entities/enums.h"
#include "domain/entities/tile_entity.h"

namespace tovaka {

// One picture picked for a new tile, with the word the user gave it.
struct MultiAddDraft {
    QString id{};
    QString imagePath{};  // a catalog path, or the media path of a copied gallery photo
    ImageSource imageSource = ImageSource::arasaac;
    std::optional<int> tovakaId{};
    std::optional<int> arasaacId{};
    QString word{};
    std::optional<WordCategory> category{};  // none: a noun once built

    // The word is replaced when given; the category follows the patch (kept, cleared or set).
    MultiAddDraft copyWith(std::optional<QString> newWord, Patch<WordCategory> newCategory = {}) const;
    // Neither a picture nor a word: it becomes no tile.
    bool isEmpty() const;
    // The identity of a pick: its own pictogram id, else its catalog id, else its path. Two picks with one key
    // are the same picture whatever their words.
    QString pickKey() const;

    friend bool operator==(const MultiAddDraft&, const MultiAddDraft&) = default;
};

// What a multi-add hands back to the editor: the new tiles with their cells, the tiles to delete, and a grown
// grid when the user grew it. The editor applies all of it as one change.
struct MultiAddResult {
    std::vector<TileEntity> tiles{};
    QStringList deletedTileIds{};
    std::optional<int> newColumns{};
    std::optional<int> newRows{};
    int symbolCount = 0;   // effective picks that carry a catalog id
    int galleryCount = 0;  // effective picks from the gallery

    // New tiles that have a picture and no word.
    int imageOnlyCount() const;
    bool isEmpty() const { return tiles.empty() && deletedTileIds.isEmpty(); }
};

}  // namespace tovaka
