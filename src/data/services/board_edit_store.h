#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "core/util/alive_flag.h"
#include "data/services/board_edit_executor.h"

namespace tovaka {

class Clock;
class ConceptCatalogLoader;
class TileDao;
class TovakaIdMap;
class UndoRedoService;

// Stores the batch of an accepted AI proposal: the new boards, the edited board's settings, every tile write and
// the one undo entry that restores the edited board and removes the new boards, all in one transaction. Either
// all of it is stored or nothing is.
class BoardEditStore {
public:
    struct Options {
        // The signed-in user's id, or none; new boards belong to it.
        std::function<std::optional<QString>()> activeAccount{};
        // Whether new own boards stay on this device. Missing: false.
        std::function<QCoro::Task<bool>()> newBoardsLocalOnly{};
        // Catalog tiles get their canonical pictogram ids when both are given.
        TovakaIdMap* idMap = nullptr;
        ConceptCatalogLoader* concepts = nullptr;
    };

    // Everything must outlive the store; the tiles and the undo history share one database.
    BoardEditStore(TileDao& tiles, UndoRedoService& undo, const Clock& clock, Options options);

    // Throws BoardNotFoundException when the edited board is gone, and the database's error otherwise.
    QCoro::Task<void> commit(BoardEditWrites writes);

private:
    TileDao& tiles_;
    UndoRedoService& undo_;
    const Clock& clock_;
    Options options_;
    AliveFlag alive_;
};

}  // namespace tovaka
