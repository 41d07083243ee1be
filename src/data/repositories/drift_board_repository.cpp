/*
 * Implements the board repository over the board and tile DAOs: reads turn rows into shared
 * immutable board entities, writes take times from the DAO's clock, and changes spanning several
 * rows run as one database transaction built by plain helper functions. Creating and duplicating
 * fill in the active account, a sort order after the list's current maximum and the local-only
 * mode when the options ask for it. Sync pulls store a board with its tiles, leaving out tiles
 * owned by other boards. Coroutines that suspend hold an alive token and throw GoneException when
 * the repository went away during a wait.
 */
#include "data/repositories/drift_board_repository.h"

#include <QSet>

#include "data/database/daos/board_dao.h"
#include "data/database/daos/tile_dao.h"
#include "data/database/daos/undo_dao.h"
#include "data/database/database.h"
#include "data/database/tables/boards_table.h"
#include "data/database/tables/tiles_table.h"
#include "data/models/board_mapper.h"
#include "data/models/tile_mapper.h"
#include "data/repositories/canonical_tile_ids.h"
#include "data/repositories/concept_catalog_loader.h"
#include "data/repositories/tovaka_id.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/repositories/watch_entities.h"
#include "data/services/debug_log_service.h"
#include "data/services/media_storage_service.h"
#include "domain/entities/entity_limits.h"
#include "platform/clock.h"
#include "platform/uuid_generator.h"

namespace tovaka {

namespace {

// The id column is what watchEntities uses to tell one board's row from another's.
QString boardIdOf(const Row& row) { return row.text(boards_col::id); }

BoardList entitiesOf(const std::vector<Row>& rows) {
    BoardList boards;
    boards.reserve(rows.size());
    for (const Row& row : rows) boards.push_back(std::make_shared<const BoardEntity>(BoardMapper::toEntity(row)));
    return boards;
}

// An absent row gives a null pointer, not an exception.
BoardPtr entityOf(const std::optional<Row>& row) {
    if (!row) return nullptr;
    return std::make_shared<const BoardEntity>(BoardMapper::toEntity(*row));
}

Watched<BoardList> entitiesOf(WatchedQuery<std::vector<Row>> rows) {
    return watchEntities<BoardEntity>(std::move(rows), &boardIdOf, &BoardMapper::toEntity);
}

// Locked boards and legacy pack boards keep what the caller gave: createBoard fills in no account,
// sort order or sync mode for them.
bool isExempt(const BoardEntity& board) {
    return board.isLocked || board.description == QString::fromLatin1(BoardDao::kLegacyPackDescription);
}

// The columns that only their own operations change (sync stamps, claims, sync mode, deletion and revival).
constexpr const char* kBookkeepingColumns[] = {
    "last_synced_at",           "server_revision_us", "remote_role", "remote_counterpart_user_id",
    "remote_counterpart_email", "account_user_id",    "sync_mode",   "deleted_at",
};

// The row updateBoard writes: the board's own fields, stamped changed at `now`.
RowValues boardUpdateRow(const BoardEntity& board, const Timestamp& now) {
    // The bookkeeping columns are unset, so an edit leaves them as stored and never clears a sync
    // stamp or revives a deleted board.
    RowValues row = BoardEntityMapper::toCompanion(board.copyWith({.updatedAt = now}));
    for (const char* column : kBookkeepingColumns) row.unset(column);
    return row;
}

// Missing boards, folders, locked boards and boards with remote role "received" or "builtin"
// cannot be moved; all raise the same BoardStateException.
void requireMovable(const std::optional<Row>& board) {
    if (!board || board->boolean(boards_col::isFolder) || board->boolean(boards_col::isLocked))
        throw BoardStateException(QStringLiteral("Board cannot be moved"));
    const std::optional<QString> role = board->optText(boards_col::remoteRole);
    if (role == QStringLiteral("received") || role == QStringLiteral("builtin"))
        throw BoardStateException(QStringLiteral("Board cannot be moved"));
}

// A board may enter a folder only when both share the template flag, remote role and counterpart;
// a board without an account fits a folder of any account, one with an account needs the same
// account on the folder.
bool sameCollection(const Row& board, const Row& folder) {
    using namespace boards_col;
    if (board.boolean(isTemplate) != folder.boolean(isTemplate)) return false;
    if (board.optText(remoteRole) != folder.optText(remoteRole)) return false;
    if (board.optText(remoteCounterpartUserId) != folder.optText(remoteCounterpartUserId)) return false;
    const std::optional<QString> account = board.optText(accountUserId);
    return !account || folder.optText(accountUserId) == account;
}

// Transaction jobs are built in plain functions: GCC 12 frees the captures of a lambda written as a temporary
// inside a coroutine's co_await expression too early (use after free).
QCoro::Task<void> insertBoardWithTiles(Database* db, RowValues boardRow, const std::vector<TileEntity>& tiles) {
    // Rows are converted before the transaction; the job captures them by value and inserts the
    // board before its tiles.
    std::vector<RowValues> tileRows;
    tileRows.reserve(tiles.size());
    for (const TileEntity& tile : tiles) tileRows.push_back(TileEntityMapper::toCompanion(tile));
    return db->transaction<void>([boardRow = std::move(boardRow), tileRows = std::move(tileRows)](SqlConnection& c) {
        BoardDao::insertBoard(c, boardRow);
        for (const RowValues& tile : tileRows) TileDao::insertTile(c, tile);
    });
}

QCoro::Task<void> moveToFolder(Database* db, QStringList ids, std::optional<QString> folderId, Timestamp now) {
    return db->transaction<void>([ids = std::move(ids), folderId = std::move(folderId), now](SqlConnection& c) {
        // The folder is checked inside the transaction, so one that is gone or is no longer a
        // folder fails the whole move with nothing written.
        std::optional<Row> folder;
        if (folderId) {
            folder = BoardDao::getBoardById(c, *folderId);
            if (!folder || !folder->boolean(boards_col::isFolder))
                throw BoardStateException(QStringLiteral("Folder is no longer available"));
        }
        QSet<QString> seen;
        for (const QString& id : ids) {
            // Each id is handled once however often it is listed.
            if (seen.contains(id)) continue;
            seen.insert(id);
            const std::optional<Row> board = BoardDao::getBoardById(c, id);
            requireMovable(board);
            if (folder && !sameCollection(*board, *folder))
                throw BoardStateException(QStringLiteral("Folder belongs to another collection"));
            // Boards already in the target, including boards with no folder when folderId is
            // empty, are left untouched so their updatedAt stays.
            if (board->optText(boards_col::folderId) == folderId) continue;
            RowValues change(boardsTable());
            change.set(boards_col::id, id)
                .set(boards_col::folderId, sqlOptionalText(folderId))
                .set(boards_col::updatedAt, sqlTime(now));
            BoardDao::updateBoard(c, change);
        }
    });
}

// Throws when the local row of the pulled board's id may not be replaced by this pull: a row of another account
// (loose rows may be replaced by any pull) or, when `kind` is given, a row of another kind or owner.
void requireReplaceable(SqlConnection& c, const QString& boardId, const std::optional<QString>& signedIn,
                        const std::optional<SyncedBoardKind>& kind) {
    // The lookup includes deleted rows; a board not stored at all may always be written.
    const std::optional<Row> local = BoardDao::getBoardByIdAnyState(c, boardId);
    if (!local) return;
    const std::optional<QString> account = local->optText(boards_col::accountUserId);
    // A loose row passes; a row of an account other than the signed-in one throws, also when no
    // one is signed in.
    if (account && account != signedIn) throw BoardOfAnotherAccountException(boardId);
    if (kind && !syncMayTouch(local->optText(boards_col::remoteRole),
                              local->optText(boards_col::remoteCounterpartUserId), account, *kind, signedIn))
        throw BoardOfAnotherKindException(boardId);
}

// Gives the ids of pulled tiles that were skipped because another local board owns them. `signedIn` is the
// account whose boards the pull may replace; loose boards may be replaced by any pull.
QCoro::Task<QStringList> storePulledBoard(Database* db, RowValues boardRow, std::vector<RowValues> tileRows,
                                          Timestamp now, std::optional<QString> signedIn,
                                          std::optional<SyncedBoardKind> kind) {
    return db->transaction<QStringList>(
        [boardRow = std::move(boardRow), tileRows = std::move(tileRows), now, signedIn, kind](SqlConnection& c) {
            const QString boardId = std::get<QString>(*boardRow.get(boards_col::id));
            // Checked before any write, so a refused pull writes nothing.
            requireReplaceable(c, boardId, signedIn, kind);
            BoardDao::upsertBoard(c, boardRow);
            QSet<QString> pulled;
            QStringList skipped;
            for (const RowValues& row : tileRows) {
                const QString tileId = std::get<QString>(*row.get(tiles_col::id));
                pulled.insert(tileId);
                // The owner lookup sees every tile row with this id, deleted ones too, so a tile
                // already stored on this board is updated in place instead of inserted again.
                const SqlValue owner = c.scalar(R"(SELECT "board_id" FROM "tiles" WHERE "id" = ?)", {tileId});
                if (isNull(owner)) {
                    TileDao::insertTile(c, row);
                } else if (std::get<QString>(owner) == boardId) {
                    TileDao::updateTile(c, row);
                } else {
                    // The id is taken by a tile of another local board: never move it here.
                    skipped << tileId;
                }
            }
            // Tiles of this board missing from the pull are soft-deleted with `now` as both times;
            // tiles already deleted keep their stamp.
            for (const Row& existing : TileDao::getAllTilesForBoardAnyState(c, boardId)) {
                const QString tileId = existing.text(tiles_col::id);
                if (!pulled.contains(tileId) && !existing.optTime(tiles_col::deletedAt))
                    TileDao::softDeleteTile(c, tileId, now, now);
            }
            return skipped;
        });
}

}  // namespace

DriftBoardRepository::DriftBoardRepository(const BoardDao& boardDao, const TileDao& tileDao, UuidGenerator& uuids,
                                           DriftBoardRepositoryOptions options)
    : boardDao_(boardDao), tileDao_(tileDao), uuids_(uuids), options_(std::move(options)) {}

// Without a callback there is never an active account.
std::optional<QString> DriftBoardRepository::activeAccount() const {
    if (!options_.activeAccount) return std::nullopt;
    return options_.activeAccount();
}

// A missing callback or one that throws counts as false, so the board keeps its default sync mode.
QCoro::Task<bool> DriftBoardRepository::newBoardsLocalOnly() {
    if (!options_.newBoardsLocalOnly) co_return false;
    try {
        const bool localOnly = co_await options_.newBoardsLocalOnly();
        co_return localOnly;
    } catch (...) {
        co_return false;
    }
}

// --- Reads ----------------------------------------------------------------------------------------------

QCoro::Task<BoardList> DriftBoardRepository::getAllBoards() { co_return entitiesOf(co_await boardDao_.getAllBoards()); }

QCoro::Task<BoardPtr> DriftBoardRepository::getBoardById(QString id) {
    co_return entityOf(co_await boardDao_.getBoardById(id));
}

QCoro::Task<BoardPtr> DriftBoardRepository::getBoardByIdAnyState(QString id) {
    co_return entityOf(co_await boardDao_.getBoardByIdAnyState(id));
}

Watched<BoardPtr> DriftBoardRepository::watchBoardById(QString id) {
    // The row query passes on only changed rows, so each value here is a different board.
    return watchConverted<BoardPtr>(boardDao_.watchBoardById(id), &entityOf);
}

Watched<BoardList> DriftBoardRepository::watchUserBoards(std::optional<QString> accountUserId) {
    return entitiesOf(boardDao_.watchUserBoards(accountUserId));
}

Watched<BoardList> DriftBoardRepository::watchTemplateBoards(std::optional<QString> accountUserId) {
    return entitiesOf(boardDao_.watchTemplateBoards(accountUserId));
}

Watched<BoardList> DriftBoardRepository::watchAllBoards(std::optional<QString> accountUserId) {
    return entitiesOf(boardDao_.watchAllBoards(accountUserId));
}

Watched<BoardList> DriftBoardRepository::watchReceivedBoards(std::optional<QString> accountUserId) {
    return entitiesOf(boardDao_.watchReceivedBoards(accountUserId));
}

Watched<BoardList> DriftBoardRepository::watchManagedBoardsForRecipient(QString recipientId,
                                                                        std::optional<QString> accountUserId) {
    return entitiesOf(boardDao_.watchManagedBoardsForRecipient(recipientId, accountUserId));
}

Watched<BoardList> DriftBoardRepository::watchBuiltinPackBoards() {
    return entitiesOf(boardDao_.watchBuiltinPackBoards());
}

// --- Writes ---------------------------------------------------------------------------------------------

QCoro::Task<void> DriftBoardRepository::createBoard(BoardEntity board) {
    // Taken before the first suspension; every resume checks it before touching the board again.
    const AliveFlag::Token alive = alive_.token();
    const bool exempt = isExempt(board);
    // A board given no account gets the active one; with none active it stays loose.
    if (!exempt && !board.accountUserId) {
        if (std::optional<QString> account = activeAccount()) board = board.copyWith({.accountUserId = *account});
    }
    // A sort order of 0 means unset: it becomes one after the highest in the same list, managed
    // boards counted per counterpart and the others per template flag, within the board's account.
    if (board.sortOrder == 0 && !exempt) {
        BoardSortOrderFilter filter;
        if (board.remoteRole == QStringLiteral("managed")) {
            filter.remoteRole = QStringLiteral("managed");
            filter.counterpartUserId = board.remoteCounterpartUserId;
        } else {
            filter.isTemplate = board.isTemplate;
        }
        const int max = co_await boardDao_.getMaxSortOrder(board.accountUserId, filter);
        if (!*alive) throw GoneException("the board store was closed");
        board = board.copyWith({.sortOrder = entity_limits::sortOrderAfter(max)});
    }
    // Only boards without a remote role take the local-only setting; mirrors of remote boards keep
    // theirs.
    if (!board.remoteRole && !exempt) {
        const bool localOnly = co_await newBoardsLocalOnly();
        if (!*alive) throw GoneException("the board store was closed");
        if (localOnly) board = board.copyWith({.syncMode = BoardSyncMode::localOnly});
    }
    co_await boardDao_.insertBoard(BoardEntityMapper::toCompanion(board));
}

QCoro::Task<void> DriftBoardRepository::updateBoard(BoardEntity board) {
    // updatedAt is taken from the DAO clock at call time; boardUpdateRow leaves the bookkeeping
    // columns out of the write.
    RowValues row = boardUpdateRow(board, boardDao_.clock().now());
    QCoro::Task<qint64> writing = boardDao_.updateBoard(std::move(row));
    co_await writing;
}

QCoro::Task<void> DriftBoardRepository::applyBoardUpdate(BoardEntity board, std::optional<UndoRecord> undo) {
    // Without an undo record this is a plain update; with one, the board write and the undo entry
    // share one transaction, so neither is written alone.
    if (!undo) {
        QCoro::Task<void> writing = updateBoard(std::move(board));
        co_await writing;
        co_return;
    }
    // The row and the entry's JSON are made here, on the calling thread; the job only writes them.
    const RowValues row = boardUpdateRow(board, boardDao_.clock().now());
    const UndoDao::EntryFactory makeEntry = UndoDao::factoryFor(*undo);
    const QString undoBoardId = undo->boardId;
    // The job captures copies only, so it holds nothing from this coroutine frame.
    std::function<void(SqlConnection&)> job = [row, makeEntry, undoBoardId](SqlConnection& c) {
        BoardDao::updateBoard(c, row);
        UndoDao::recordEntry(c, undoBoardId, makeEntry);
    };
    QCoro::Task<void> writing = boardDao_.database()->transaction<void>(std::move(job));
    co_await writing;
}

QCoro::Task<void> DriftBoardRepository::deleteBoard(QString id) { co_await boardDao_.softDeleteBoard(id); }

QCoro::Task<BoardEntity> DriftBoardRepository::duplicateBoard(QString sourceId, QString name,
                                                              std::optional<bool> isTemplate) {
    const AliveFlag::Token alive = alive_.token();
    const std::optional<Row> sourceRow = co_await boardDao_.getBoardById(sourceId);
    if (!*alive) throw GoneException("the board store was closed");
    // A missing source throws BoardNotFoundException before anything is read or written for the
    // copy.
    if (!sourceRow) throw BoardNotFoundException(sourceId);
    const BoardEntity source = BoardMapper::toEntity(*sourceRow);
    const Timestamp now = boardDao_.clock().now();
    // The copy keeps the source's template flag unless the caller sets one, and its sort order
    // follows the highest in that list for the active account.
    const bool templateFlag = isTemplate.value_or(source.isTemplate);
    const int max = co_await boardDao_.getMaxSortOrder(activeAccount(), {.isTemplate = templateFlag});
    if (!*alive) throw GoneException("the board store was closed");

    std::vector<TileEntity> sourceTiles;
    const std::vector<Row> tileRows = co_await tileDao_.getAllTilesForBoard(sourceId);
    if (!*alive) throw GoneException("the board store was closed");
    for (const Row& row : tileRows) sourceTiles.push_back(TileMapper::toEntity(row));

    BoardSyncMode syncMode = BoardSyncMode::synced;
    // A local-only source gives a local-only copy; otherwise the new-board setting decides, else
    // the copy is synced.
    if (source.syncMode == BoardSyncMode::localOnly) {
        syncMode = BoardSyncMode::localOnly;
    } else {
        const bool localOnly = co_await newBoardsLocalOnly();
        if (!*alive) throw GoneException("the board store was closed");
        if (localOnly) syncMode = BoardSyncMode::localOnly;
    }

    // No structured binding here: GCC 12 mishandles them in coroutine frames.
    std::pair<BoardEntity, std::vector<TileEntity>> clone =
        buildClone(templateFlag, uuids_.newUuid(), name, now, entity_limits::sortOrderAfter(max), source, sourceTiles);
    // The sync mode is set after buildClone, which keeps the source's mode.
    const BoardEntity copy = clone.first.copyWith({.syncMode = syncMode});
    // Board and tiles are inserted in one transaction; the entity returned is the one written.
    co_await insertBoardWithTiles(boardDao_.database(), BoardEntityMapper::toCompanion(copy), clone.second);
    co_return copy;
}

std::pair<BoardEntity, std::vector<TileEntity>> DriftBoardRepository::buildClone(
    bool isTemplate, const QString& newId, const QString& name, const Timestamp& now, int sortOrder,
    const BoardEntity& source, const std::vector<TileEntity>& sourceTiles) {
    // The clone drops folder, description, lock and every sync link, so it starts as a fresh,
    // unsynced board; fields not named here come from the source.
    BoardEntity board = source.copyWith({
        .id = newId,
        .name = name,
        .description = nullptr,
        .isTemplate = isTemplate,
        .isLocked = false,
        .sortOrder = sortOrder,
        .folderId = nullptr,
        .createdAt = now,
        .updatedAt = now,
        .lastSyncedAt = nullptr,
        .remoteRole = nullptr,
        .remoteCounterpartUserId = nullptr,
        .remoteCounterpartEmail = nullptr,
    });
    // Set even with no active account: null clears the source's account, so the copy is loose
    // instead of belonging to the source's owner.
    BoardEntity::Changes account;
    if (std::optional<QString> active = activeAccount())
        account.accountUserId = *active;
    else
        account.accountUserId = nullptr;
    board = board.copyWith(account);

    std::vector<TileEntity> tiles;
    tiles.reserve(sourceTiles.size());
    for (const TileEntity& sourceTile : sourceTiles) {
        // Every tile gets a new id on the new board; the source's tiles stay where they are.
        TileEntity tile =
            sourceTile.copyWith({.id = uuids_.newUuid(), .boardId = newId, .createdAt = now, .updatedAt = now});
        // Without media storage the copied tiles keep the source's file paths.
        if (MediaStorageService* media = options_.mediaStorage) {
            // Only through the storage's confining resolver: a path from another account's board may be hostile.
            const bool ownPicture =
                tile.imageSource == ImageSource::custom || tile.imageSource == ImageSource::aiGenerated;
            // Only custom and AI-generated pictures are own files; a copy that yields nothing
            // keeps the original path.
            if (ownPicture && !tile.imagePath.isEmpty()) {
                if (std::optional<QString> copied = media->copyMediaFile(tile.imagePath))
                    tile = tile.copyWith({.imagePath = *copied});
            }
            // Sound files are copied too; text-to-speech tiles are left as they are.
            if (tile.soundSource != SoundSource::tts && tile.soundPath) {
                if (std::optional<QString> copied = media->copyMediaFile(*tile.soundPath))
                    tile = tile.copyWith({.soundPath = *copied});
            }
        }
        tiles.push_back(std::move(tile));
    }
    return {std::move(board), std::move(tiles)};
}

QCoro::Task<void> DriftBoardRepository::updateBoardOrders(QStringList ids, QList<int> sortOrders) {
    co_await boardDao_.updateBoardOrders(std::move(ids), std::move(sortOrders));
}

QCoro::Task<void> DriftBoardRepository::moveBoardsToFolder(QStringList ids, std::optional<QString> folderId) {
    // The time is read once, so every moved board gets the same updatedAt.
    co_await moveToFolder(boardDao_.database(), std::move(ids), std::move(folderId), boardDao_.clock().now());
}

QCoro::Task<qint64> DriftBoardRepository::setBoardSyncMode(QString id, BoardSyncMode mode) {
    // The change names only id, sync mode and updatedAt.
    RowValues change(boardsTable());
    change.set(boards_col::id, id)
        .set(boards_col::syncMode, storedName(mode))
        .set(boards_col::updatedAt, sqlTime(boardDao_.clock().now()));
    co_return co_await boardDao_.updateBoard(std::move(change));
}

QCoro::Task<QStringList> DriftBoardRepository::setBoardSyncModes(QStringList ids, BoardSyncMode mode) {
    const QString stored = storedName(mode);
    const Timestamp now = boardDao_.clock().now();
    // All ids share one timestamp and one transaction; BoardDao::setSyncModes decides which ids
    // come back.
    std::function<QStringList(SqlConnection&)> job = [ids = std::move(ids), stored, now](SqlConnection& c) {
        return BoardDao::setSyncModes(c, ids, stored, now);
    };
    QCoro::Task<QStringList> writing = boardDao_.database()->transaction<QStringList>(std::move(job));
    co_return co_await writing;
}

QCoro::Task<BoardList> DriftBoardRepository::getBoardsAwaitingPurge(std::optional<QString> accountId) {
    co_return entitiesOf(co_await boardDao_.getBoardsAwaitingPurge(accountId));
}

QCoro::Task<QStringList> DriftBoardRepository::markCloudCopiesRemoved(
    std::vector<std::pair<QString, Timestamp>> copies) {
    // Only copies for which clearCloudCopy changed a row are reported, in input order.
    std::function<QStringList(SqlConnection&)> job = [copies = std::move(copies)](SqlConnection& c) {
        QStringList changed;
        for (const auto& copy : copies) {
            if (BoardDao::clearCloudCopy(c, copy.first, copy.second) > 0) changed.append(copy.first);
        }
        return changed;
    };
    QCoro::Task<QStringList> writing = boardDao_.database()->transaction<QStringList>(std::move(job));
    co_return co_await writing;
}

// --- Sync -----------------------------------------------------------------------------------------------

QCoro::Task<BoardList> DriftBoardRepository::getDirtySyncableBoards(std::optional<QString> accountId) {
    co_return entitiesOf(co_await boardDao_.getDirtySyncableBoards(accountId));
}

QCoro::Task<BoardList> DriftBoardRepository::getDirtyManagedBoards(QString recipientId,
                                                                   std::optional<QString> accountId) {
    co_return entitiesOf(co_await boardDao_.getDirtyManagedBoards(recipientId, accountId));
}

QCoro::Task<BoardList> DriftBoardRepository::getMirrorsByRole(QString role, std::optional<QString> accountId,
                                                              std::optional<QString> counterpartUserId) {
    co_return entitiesOf(co_await boardDao_.getMirrorsByRole(role, accountId, counterpartUserId));
}

QCoro::Task<BoardList> DriftBoardRepository::getBuiltinMirrors() {
    co_return entitiesOf(co_await boardDao_.getBuiltinMirrors());
}

QCoro::Task<TileEntity> DriftBoardRepository::withCanonicalIds(TileEntity tile) {
    // Without an id map or concept catalog the tile passes through unchanged.
    if (!options_.idMap || !options_.concepts) co_return tile;
    auto canonical = tovaka::withCanonicalIds(std::move(tile), *options_.idMap, *options_.concepts);
    co_return co_await canonical;
}

QCoro::Task<void> DriftBoardRepository::materializeSyncedBoard(BoardEntity board, std::vector<TileEntity> tiles,
                                                               SyncedBoardStamp stamp) {
    const AliveFlag::Token alive = alive_.token();
    // A device-wide pull stores the board with no account; otherwise it belongs to the active
    // account, or to none when no one is signed in.
    const std::optional<QString> account = stamp.deviceWide ? std::nullopt : activeAccount();
    // Every stamp field is written, absent ones as null, so a pull clears stale sync links; the
    // board is always stored unlocked.
    BoardEntity::Changes changes{.isLocked = false};
    changes.lastSyncedAt = stamp.syncedAt ? Patch<Timestamp>(*stamp.syncedAt) : Patch<Timestamp>(nullptr);
    changes.serverRevisionUs = stamp.serverRevisionUs ? Patch<qint64>(*stamp.serverRevisionUs) : Patch<qint64>(nullptr);
    changes.remoteRole = stamp.remoteRole ? Patch<QString>(*stamp.remoteRole) : Patch<QString>(nullptr);
    changes.remoteCounterpartUserId =
        stamp.remoteCounterpartUserId ? Patch<QString>(*stamp.remoteCounterpartUserId) : Patch<QString>(nullptr);
    changes.remoteCounterpartEmail =
        stamp.remoteCounterpartEmail ? Patch<QString>(*stamp.remoteCounterpartEmail) : Patch<QString>(nullptr);
    changes.accountUserId = account ? Patch<QString>(*account) : Patch<QString>(nullptr);
    const BoardEntity stored = board.copyWith(changes);
    RowValues boardRow = BoardEntityMapper::toCompanion(stored);
    boardRow.set(boards_col::deletedAt, nullptr);  // a pulled board is live again
    boardRow.unset("sync_mode");                   // a new row gets the default, an existing one keeps its mode

    const QString boardId = stored.id;
    std::vector<RowValues> tileRows;
    tileRows.reserve(tiles.size());
    for (TileEntity& tile : tiles) {
        // Tiles are canonicalized one at a time, each wait followed by the alive check.
        TileEntity canonical = co_await withCanonicalIds(std::move(tile));
        if (!*alive) throw GoneException("the board store was closed");
        RowValues row = TileEntityMapper::toCompanion(canonical);
        // Every tile is tied to the pulled board's id whatever board id it came with.
        row.set(tiles_col::boardId, boardId);
        tileRows.push_back(std::move(row));
    }

    std::optional<SyncedBoardKind> kind;
    // With sameKindOnly, a local row of another remote role or counterpart makes storePulledBoard
    // throw BoardOfAnotherKindException.
    if (stamp.sameKindOnly)
        kind = SyncedBoardKind{.remoteRole = stamp.remoteRole, .counterpartUserId = stamp.remoteCounterpartUserId};
    // The clock and the active account are read when this call is made, after all tiles are
    // canonicalized.
    const QStringList skipped =
        co_await storePulledBoard(boardDao_.database(), std::move(boardRow), std::move(tileRows),
                                  boardDao_.clock().now(), activeAccount(), std::move(kind));
    // Once the repository is gone only the log is skipped; the board is already stored.
    if (!*alive) co_return;
    if (!skipped.isEmpty() && options_.log) {
        options_.log->log(
            QStringLiteral("[DB] Pulled board %1: skipped %2 tile(s) whose id belongs to another board: %3")
                .arg(boardId)
                .arg(skipped.size())
                .arg(skipped.join(QStringLiteral(", "))),
            {.level = QStringLiteral("warn")});
    }
}

// Marks the row deleted whatever its owner or kind, with the server's time as deletion, update and
// sync stamp.
QCoro::Task<void> DriftBoardRepository::applyServerTombstone(QString id, Timestamp at) {
    RowValues change(boardsTable());
    change.set(boards_col::id, id)
        .set(boards_col::deletedAt, sqlTime(at))
        .set(boards_col::updatedAt, sqlTime(at))
        .set(boards_col::lastSyncedAt, sqlTime(at));
    co_await boardDao_.updateBoard(std::move(change));
}

QCoro::Task<bool> DriftBoardRepository::applyServerTombstoneTo(QString id, Timestamp at, SyncedBoardKind kind) {
    const std::optional<QString> signedIn = activeAccount();
    std::function<bool(SqlConnection&)> job = [id, at, kind, signedIn](SqlConnection& c) {
        const std::optional<Row> local = BoardDao::getBoardByIdAnyState(c, id);
        // Returns false and writes nothing for a missing or already deleted board or one this pull
        // may not touch; true only when a row changed.
        if (!local || local->optTime(boards_col::deletedAt)) return false;
        if (!syncMayTouch(local->optText(boards_col::remoteRole), local->optText(boards_col::remoteCounterpartUserId),
                          local->optText(boards_col::accountUserId), kind, signedIn))
            return false;
        RowValues change(boardsTable());
        change.set(boards_col::id, id)
            .set(boards_col::deletedAt, sqlTime(at))
            .set(boards_col::updatedAt, sqlTime(at))
            .set(boards_col::lastSyncedAt, sqlTime(at));
        return BoardDao::updateBoard(c, change) > 0;
    };
    QCoro::Task<bool> writing = boardDao_.database()->transaction<bool>(std::move(job));
    co_return co_await writing;
}

QCoro::Task<qint64> DriftBoardRepository::claimLooseBoards(QString accountId) {
    co_return co_await boardDao_.claimLooseBoards(accountId);
}

QCoro::Task<void> DriftBoardRepository::purgeLegacyPackBoards() { co_await boardDao_.purgeLegacyPackBoards(); }

QCoro::Task<void> DriftBoardRepository::purgeUnstampedMirrors() { co_await boardDao_.purgeUnstampedMirrors(); }

}  // namespace tovaka
