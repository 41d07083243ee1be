#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "domain/entities/tile_entity.h"

namespace tovaka {

// What the board editor hands to the tile editor: one tile to edit, or a new one for a cell.
struct TileEditRequest {
    QString boardId{};
    std::optional<QString> workspace{};
    std::optional<TileEntity> tile{};  // none: a new tile
    int column = 0;
    int row = 0;
    int columns = 1;
    int rows = 1;
    std::vector<TileEntity> tiles{};  // the board's grid tiles, among which the tile is placed
    double textScale = 1.0;
    double imageScale = 1.0;
};

struct TileEditSaved {
    TileEntity tile;
};
struct TileEditDeleted {
    QString id;
};
// How the tile editor closed: saved, deleted, or none when left without saving. It writes nothing itself.
using TileEditResult = std::variant<TileEditSaved, TileEditDeleted>;

// Opens the tile editor and completes when it closes.
using OpenTileEditor = std::function<QCoro::Task<std::optional<TileEditResult>>(TileEditRequest)>;

// Selection rules of the edit grid, as pure functions.
namespace board_edit_selection {

// A tap on another tile while one is selected starts a multi-selection: the selected id, then the tapped one.
// None otherwise (nothing selected, or the selected tile tapped again).
inline std::optional<std::vector<QString>> multiSelectionAfterTileTap(const std::optional<QString>& selectedId,
                                                                      const QString& tappedId) {
    if (!selectedId || *selectedId == tappedId) return std::nullopt;
    return std::vector<QString>{*selectedId, tappedId};
}

// A multi-selection toggled down to one id leaves that tile singly selected.
inline std::optional<QString> singleSelectionAfterMultiToggle(const std::vector<QString>& ids) {
    if (ids.size() == 1) return ids.front();
    return std::nullopt;
}

}  // namespace board_edit_selection

}  // namespace tovaka
