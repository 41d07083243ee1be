#pragma once

#include <vector>

#include "domain/entities/board_entity.h"
#include "domain/entities/tile_entity.h"

namespace tovaka {

enum class OrganizeStatus {
    organized,         // at least one tile moves
    alreadyOrganized,  // the layout found leaves every tile where it is
    failed,            // no layout fits the grid; the tiles come back unmoved
};

struct OrganizeResult {
    OrganizeStatus status = OrganizeStatus::failed;
    // Every input tile exactly once: the laid-out grid tiles (on failure the grid tiles unmoved, in input order),
    // then the dynamic-row tiles unchanged in input order. Only gridColumn and gridRow ever differ from the input.
    std::vector<TileEntity> tiles;
};

// Lays out the tiles of one board: core tiles in the board's core columns, anchored tiles where they are,
// categories in a fixed order with the tiles of one category next to each other, dynamic-row tiles untouched.
// Pure computation: reads and writes nothing.
class BoardOrganizerService {
public:
    // Throws std::invalid_argument when the board has fewer than one column or row and a tile has to be placed.
    static OrganizeResult organize(const BoardEntity& board, const std::vector<TileEntity>& tiles);

    // True only when a layout was found and it moves no tile; false when organizing fails, so that a board
    // that cannot be organized is never reported as organized.
    static bool isAlreadyOrganized(const BoardEntity& board, const std::vector<TileEntity>& tiles);
};

}  // namespace tovaka
