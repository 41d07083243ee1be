#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "domain/entities/tile_entity.h"

namespace tovaka {

// What the board editor hands to the flow that adds many tiles at once.
struct MultiAddRequest {
    QString boardId;
    int columns = 1;
    int rows = 1;
    int visibleColumns = 1;  // already resolved: all columns when the board's value is out of range
    std::vector<TileEntity> tiles;
};

// What the flow brings back: complete new tiles in free cells, tiles to delete to make room, and an optional new
// grid size. It writes nothing itself.
struct MultiAddResult {
    std::vector<TileEntity> newTiles;
    QStringList deleteIds;
    std::optional<int> newColumns;
    std::optional<int> newRows;
    int symbolCount = 0;   // catalog pictures picked
    int galleryCount = 0;  // gallery pictures picked

    // New tiles without a word.
    int imageOnlyCount() const {
        return static_cast<int>(std::count_if(newTiles.begin(), newTiles.end(),
                                              [](const TileEntity& t) { return t.wordHebrew.isEmpty(); }));
    }
};

// Opens the flow as a full page over the editor and completes when it closes: a result, or none when it was left.
using OpenMultiAdd = std::function<QCoro::Task<std::optional<MultiAddResult>>(MultiAddRequest)>;

}  // namespace tovaka
