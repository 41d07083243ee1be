#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "domain/entities/board_entity.h"
#include "domain/entities/tile_entity.h"

namespace tovaka {

// The data one undoable edit touched, before or after it. Each field may be absent; an empty tile list is a
// value of its own ("no tiles") and differs from an absent one ("tiles not involved").
struct UndoSnapshot {
    std::optional<std::vector<TileEntity>> tiles{};
    std::optional<BoardEntity> board{};
    // Boards the edit created.
    std::optional<QStringList> createdBoardIds{};

    // Compact JSON: "tiles" when set (also empty), "board" when set, "createdBoardIds" when set and not empty.
    QString toJsonString() const;
    // Throws nlohmann::json::parse_error for text that is not JSON and JsonFormatException for a value of the
    // wrong kind (a present member whose value is null included), for JSON nested too deeply and for a number
    // beyond the range of a double. Nothing else leaves it.
    static UndoSnapshot fromJsonString(const QString& text);
};

}  // namespace tovaka
