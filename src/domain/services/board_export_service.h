#pragma once

#include <QString>
#include <vector>

#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"

namespace tovaka {

class Clock;

// One board to export with its tiles in the order to write them. Neither may hold null pointers.
struct BoardExportItem {
    BoardPtr board;
    TileList tiles;
};

// Turns boards with their tiles into the export text: {"exportVersion": 1, "exportedAt": <local ISO time>,
// "boards": [{"board": {...}, "tiles": [...]}, ...]}, indented by two spaces, non-ASCII text unescaped.
// Local pictures and recordings do not travel: such tiles are written as catalog pictures spoken by speech.
class BoardExportService {
public:
    explicit BoardExportService(const Clock& clock);

    // Soft-deleted tiles are left out. Reads the clock once and nothing else. Throws std::invalid_argument
    // on a null board or tile.
    QString exportToJson(const std::vector<BoardExportItem>& items) const;

private:
    const Clock& clock_;
};

}  // namespace tovaka
