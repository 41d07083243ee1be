/*
 * Stores and reads a board's tiles through the tile DAO, mapping rows to TileEntity values on the
 * way out and to companion row values on the way in. Before any create or update, the tile goes
 * through the canonical-id mapping (id map plus concept catalog). After the write, the parent
 * board is touched. Each write coroutine takes an AliveFlag token and throws GoneException after
 * any await if the repository has gone, so no member is used after destruction. applyTileWrites
 * does its waiting first and then runs every row write, board touch and optional undo entry as one
 * transaction job.
 */
#include "data/repositories/drift_tile_repository.h"

#include "data/database/daos/tile_dao.h"
#include "data/database/daos/undo_dao.h"
#include "data/database/tables/tiles_table.h"
#include "data/models/tile_mapper.h"
#include "data/repositories/canonical_tile_ids.h"
#include "data/repositories/concept_catalog_loader.h"
#include "data/repositories/tovaka_id.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/repositories/watch_entities.h"
#include "platform/clock.h"

namespace tovaka {

namespace {

// Key function for watchEntities, taking a tile's id from its row.
QString tileIdOf(const Row& row) { return row.text(tiles_col::id); }

}  // namespace

DriftTileRepository::DriftTileRepository(const TileDao& dao, TovakaIdMap& idMap, ConceptCatalogLoader& concepts,
                                         const Clock& clock)
    : dao_(dao), idMap_(idMap), concepts_(concepts), clock_(clock) {}

QCoro::Task<TileList> DriftTileRepository::getTilesForBoard(QString boardId) {
    const std::vector<Row> rows = co_await dao_.getTilesForBoard(boardId);
    TileList tiles;
    tiles.reserve(rows.size());
    // One shared, immutable entity per row, in the order the DAO returns them.
    for (const Row& row : rows) tiles.push_back(std::make_shared<const TileEntity>(TileMapper::toEntity(row)));
    co_return tiles;
}

QCoro::Task<std::shared_ptr<const TileEntity>> DriftTileRepository::getTileById(QString id) {
    const std::optional<Row> row = co_await dao_.getTileById(id);
    // A missing tile yields an empty pointer rather than an exception.
    if (!row) co_return std::shared_ptr<const TileEntity>();
    co_return std::make_shared<const TileEntity>(TileMapper::toEntity(*row));
}

// Forwards the DAO's task directly; no coroutine frame or alive check here.
QCoro::Task<int> DriftTileRepository::getMaxSortOrder(QString boardId) { return dao_.getMaxSortOrder(boardId); }

Watched<TileList> DriftTileRepository::watchTilesForBoard(QString boardId) {
    return watchEntities<TileEntity>(dao_.watchTilesForBoard(boardId), &tileIdOf, &TileMapper::toEntity);
}

QCoro::Task<TileEntity> DriftTileRepository::withCanonicalIds(TileEntity tile) {
    // Delegates to the free function of the same name; the task is held in a local and then
    // awaited.
    auto canonical = tovaka::withCanonicalIds(std::move(tile), idMap_, concepts_);
    co_return co_await canonical;
}

QCoro::Task<void> DriftTileRepository::createTile(TileEntity tile) {
    // The token is taken before the first await, so a repository destroyed mid-call is detected at
    // each later check.
    const AliveFlag::Token alive = alive_.token();
    const TileEntity stored = co_await withCanonicalIds(std::move(tile));
    if (!*alive) throw GoneException("the tile store was closed");
    co_await dao_.insertTile(TileEntityMapper::toCompanion(stored));
    if (!*alive) throw GoneException("the tile store was closed");
    // createTile keeps the tile's own updatedAt, unlike updateTile, which stamps it with the
    // clock.
    co_await dao_.touchParentBoard(stored.boardId);
}

QCoro::Task<void> DriftTileRepository::updateTile(TileEntity tile) {
    const AliveFlag::Token alive = alive_.token();
    const TileEntity canonical = co_await withCanonicalIds(std::move(tile));
    if (!*alive) throw GoneException("the tile store was closed");
    const TileEntity stored = canonical.copyWith({.updatedAt = clock_.now()});
    co_await dao_.updateTile(TileEntityMapper::toCompanion(stored));
    if (!*alive) throw GoneException("the tile store was closed");
    co_await dao_.touchParentBoard(stored.boardId);
}

QCoro::Task<void> DriftTileRepository::deleteTile(QString id) {
    const AliveFlag::Token alive = alive_.token();
    // Read before the soft delete only to learn the board id; an unknown id is still passed to
    // softDeleteTile but touches no board.
    const std::optional<Row> live = co_await dao_.getTileById(id);
    if (!*alive) throw GoneException("the tile store was closed");
    co_await dao_.softDeleteTile(id);
    if (!*alive) throw GoneException("the tile store was closed");
    if (live) co_await dao_.touchParentBoard(live->text(tiles_col::boardId));
}

QCoro::Task<void> DriftTileRepository::applyTileWrites(TileWrites writes, std::optional<UndoRecord> undo) {
    // Everything that waits (the canonical ids, the entry's JSON) is done before the transaction starts, so the
    // transaction itself is one job on the worker.
    const AliveFlag::Token alive = alive_.token();
    // A single timestamp serves every updated row, deletion and board touch in this batch.
    const Timestamp now = clock_.now();
    std::vector<RowValues> inserts;
    std::vector<RowValues> updates;
    QStringList boardIds;
    // Created tiles are canonicalised one after another, with an alive check after each await.
    for (TileEntity& tile : writes.created) {
        QCoro::Task<TileEntity> canonical = withCanonicalIds(std::move(tile));
        const TileEntity stored = co_await canonical;
        if (!*alive) throw GoneException("the tile store was closed");
        // Each board id is collected once, even when several tiles share it.
        if (!boardIds.contains(stored.boardId)) boardIds << stored.boardId;
        inserts.push_back(TileEntityMapper::toCompanion(stored));
    }
    for (TileEntity& tile : writes.updated) {
        QCoro::Task<TileEntity> canonical = withCanonicalIds(std::move(tile));
        const TileEntity stored = (co_await canonical).copyWith({.updatedAt = now});
        if (!*alive) throw GoneException("the tile store was closed");
        if (!boardIds.contains(stored.boardId)) boardIds << stored.boardId;
        updates.push_back(TileEntityMapper::toCompanion(stored));
    }
    // The undo entry factory is prepared here so the transaction job does no awaiting.
    std::optional<UndoDao::EntryFactory> makeEntry;
    QString undoBoardId;
    if (undo) {
        makeEntry = UndoDao::factoryFor(*undo);
        undoBoardId = undo->boardId;
    }
    // Everything is captured by value, so the job depends on neither the coroutine frame nor the
    // repository while it runs on the worker.
    std::function<void(SqlConnection&)> job = [inserts, updates, deletedIds = writes.deletedIds, boardIds, now,
                                               makeEntry, undoBoardId](SqlConnection& c) {
        QStringList touched = boardIds;
        for (const RowValues& row : inserts) TileDao::insertTile(c, row);
        for (const RowValues& row : updates) TileDao::updateTile(c, row);
        for (const QString& id : deletedIds) {
            // Deleted tiles are looked up inside the transaction to find which boards to touch.
            const std::optional<Row> live = TileDao::getTileById(c, id);
            TileDao::softDeleteTile(c, id, now, now);
            if (live && !touched.contains(live->text(tiles_col::boardId))) touched << live->text(tiles_col::boardId);
        }
        for (const QString& boardId : touched) TileDao::touchParentBoard(c, boardId, now);
        // The undo entry is written within the same job as the tile changes.
        if (makeEntry) UndoDao::recordEntry(c, undoBoardId, *makeEntry);
    };
    QCoro::Task<void> writing = dao_.database()->transaction<void>(std::move(job));
    co_await writing;
}

QCoro::Task<std::vector<RecordedSoundItem>> DriftTileRepository::getDistinctRecordedAudio() {
    // Forwarded straight from the DAO.
    return dao_.getDistinctRecordedAudio();
}

QCoro::Task<QStringList> DriftTileRepository::getDistinctCustomImages() { return dao_.getDistinctCustomImages(); }

}  // namespace tovaka
