#pragma once

#include <QHash>
#include <functional>
#include <optional>
#include <vector>

#include "core/util/timestamp.h"
#include "domain/models/multi_add.h"
#include "domain/services/grid_placement.h"

namespace tovaka {

// Where the tiles of a multi-add go. Pure functions; nothing is written.
class MultiAddPlacement {
public:
    static constexpr int maxPicks = 60;

    // The drafts that become tiles, in order.
    static std::vector<MultiAddDraft> effectiveDrafts(const std::vector<MultiAddDraft>& drafts);
    // The cells taken by the board's own tiles; the dynamic row takes none.
    static Occupancy referenceOccupancy(const std::vector<TileEntity>& tiles);
    // How many of `count` new tiles find no free cell in columns × rows; never below 0.
    static int overflowCount(const Occupancy& occupancy, int columns, int rows, int count);

    struct BuildInput {
        QString boardId{};
        int columns = 0;
        int rows = 0;
        std::vector<MultiAddDraft> drafts{};
        int maxSortOrder = -1;  // the highest in use; -1 for a board without tiles
        std::function<QString()> newTileId{};
        QHash<QString, std::optional<QString>> nikudByDraftId{};
        Timestamp now{};
        std::vector<TileEntity> survivors{};  // the tiles that stay on the board
    };
    // The effective drafts become tiles in the free cells in reading order (row by row from the top, each row
    // from column 0); drafts beyond the free cells are left out.
    static std::vector<TileEntity> buildTiles(const BuildInput& input);
};

}  // namespace tovaka
