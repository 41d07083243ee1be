#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "data/database/app_database.h"
#include "data/database/daos/board_dao.h"
#include "data/database/daos/tile_dao.h"
#include "data/database/daos/undo_dao.h"
#include "data/repositories/concept_catalog_loader.h"
#include "data/repositories/drift_board_repository.h"
#include "data/repositories/drift_tile_repository.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/services/undo_redo_service.h"
#include "platform/system_sqlite_library.h"
#include "support/fake_clock.h"
#include "support/fake_uuid_generator.h"
#include "support/memory_asset_bundle.h"

namespace tovaka::test {

// A board and a tile repository over a real, empty database file: the program's own database or the
// inspection database. Boards and tiles go in through the repositories, so their watchers see every write.
class BoardStoreFixture {
public:
    enum class Store { own, inspection };

    // `unopenable`: the database folder cannot hold a file, so every statement (and every watch) fails.
    explicit BoardStoreFixture(Store store = Store::own, bool unopenable = false);
    ~BoardStoreFixture();
    BoardStoreFixture(const BoardStoreFixture&) = delete;
    BoardStoreFixture& operator=(const BoardStoreFixture&) = delete;

    BoardRepository& boards() { return *boards_; }
    TileRepository& tiles() { return *tiles_; }
    AppDatabase& db() { return *db_; }
    FakeClock& clock() { return clock_; }
    // The undo history over the same database.
    UndoRedoService& undo() { return *undo_; }

    // Writes through the repositories and waits until they are done.
    void addBoard(const QString& id, const QString& name = QStringLiteral("Board"));
    void addTile(const TileEntity& tile);

    static BoardEntity board(const QString& id, const QString& name = QStringLiteral("Board"));
    static TileEntity tile(const QString& id, const QString& boardId, const QString& word = QStringLiteral("word"),
                           int sortOrder = 0);

private:
    QTemporaryDir dir_;
    SystemSqliteLibrary sqlite_;
    FakeClock clock_;
    FakeUuidGenerator uuids_;
    MemoryAssetBundle assets_;
    std::unique_ptr<AppDatabase> db_;
    std::unique_ptr<BoardDao> boardDao_;
    std::unique_ptr<TileDao> tileDao_;
    std::unique_ptr<TovakaIdMap> idMap_;
    std::unique_ptr<ConceptCatalogLoader> concepts_;
    std::unique_ptr<DriftBoardRepository> boards_;
    std::unique_ptr<DriftTileRepository> tiles_;
    std::unique_ptr<UndoDao> undoDao_;
    std::unique_ptr<UndoRedoService> undo_;
};

}  // namespace tovaka::test
