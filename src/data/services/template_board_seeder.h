#pragma once

#include <QCoro/QCoroTask>

#include "core/util/alive_flag.h"
#include "domain/entities/board_entity.h"
#include "domain/entities/tile_entity.h"

namespace tovaka {

class BoardRepository;
class Clock;
class TileRepository;
class UuidGenerator;
struct KeyboardKey;

// Makes sure the locked Hebrew keyboard board exists with all its keys. Built by its caller for one run; the
// collaborators must outlive the run.
class TemplateBoardSeeder {
public:
    TemplateBoardSeeder(BoardRepository& boards, TileRepository& tiles, UuidGenerator& uuids, const Clock& clock);

    // A keyboard board with every key is left alone; one short of keys is soft-deleted and seeded anew.
    // The writes are separate statements: a run that stops half-way is repaired by the next one.
    // Repository errors reach the caller.
    QCoro::Task<void> seedKeyboardIfMissing();

    // The board and key tiles as seeded, for one reading of the clock.
    static BoardEntity keyboardBoard(const QString& id, const Timestamp& now);
    static TileEntity keyboardTile(const KeyboardKey& key, int sortOrder, const QString& boardId, const QString& id,
                                   const Timestamp& now);

private:
    BoardRepository& boards_;
    TileRepository& tiles_;
    UuidGenerator& uuids_;
    const Clock& clock_;
    AliveFlag alive_;
};

}  // namespace tovaka
