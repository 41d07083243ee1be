/*
 * Copies another account's boards from the backend into the inspection store, and empties that
 * store again. A run fetches the collection or one board, parses each row into a board and its
 * tiles, and resolves each tile's remote media reference to a local file: a file already on disk
 * is reused, and anything else is downloaded. It then rewrites the tiles' references and stores
 * each board in its own transaction. A RefMap owned by the run records every reference already
 * resolved, so none is fetched twice. Every coroutine keeps its own copy of the alive flag and
 * stops after a wait once the service is gone.
 */
#include "data/services/inspect_import_service.h"

#include <QSet>

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/database/daos/board_dao.h"
#include "data/database/daos/tile_dao.h"
#include "data/database/database.h"
#include "data/database/tables/tiles_table.h"
#include "data/models/board_mapper.h"
#include "data/models/tile_mapper.h"
#include "data/repositories/tovaka_id.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/services/board_sync_media.h"
#include "data/services/media_path_resolver.h"
#include "data/services/media_storage_service.h"
#include "data/services/tovaka_api_client.h"

namespace tovaka {

namespace {

// A reference with the remote prefix names backend media; any other value is already a local path
// and is left as it stands.
bool isRemote(const QString& ref) { return ref.startsWith(QLatin1String(InspectImportService::kRemotePrefix)); }

QString mediaIdOf(const QString& ref) {
    return ref.mid(static_cast<qsizetype>(qstrlen(InspectImportService::kRemotePrefix)));
}

// The row id as text, used for log lines and the skip test. A string id is taken as it is, any
// other JSON value by its dump (42 gives "42"), and a missing or null id gives an empty string.
QString rowIdText(const nlohmann::ordered_json& row) {
    const auto id = row.find("id");
    if (id == row.end() || id->is_null()) return QString();
    if (id->is_string()) return QString::fromStdString(id->get<std::string>());
    return QString::fromStdString(id->dump());
}

}  // namespace

InspectImportService::InspectImportService(TovakaApiClient& api, Database& database, MediaStorageService& media,
                                           TovakaIdMap& idMap)
    : api_(api), database_(database), media_(media), idMap_(idMap) {}

// For example, mediaPath("abc", true, ".png") gives "inspect_media/images/remote-abc.png".
QString InspectImportService::mediaPath(const QString& mediaId, bool isImage, const QString& extension) {
    return QStringLiteral("inspect_media/%1/remote-%2%3")
        .arg(isImage ? QStringLiteral("images") : QStringLiteral("audio"), mediaId, extension);
}

std::optional<InspectImportService::ParsedRow> InspectImportService::parseRow(const Json& row) {
    const auto payload = row.find("payload");
    // Only a bad payload is logged here; a payload whose board is missing or not an object is
    // dropped without a log line.
    if (payload == row.end() || !payload->is_object()) {
        qCWarning(lcSync).noquote() << "[Inspect] payload missing/invalid for" << rowIdText(row);
        return std::nullopt;
    }
    const auto board = payload->find("board");
    if (board == payload->end() || !board->is_object()) return std::nullopt;
    // Another account wrote the row: one that cannot be read is left out, and the rest of the collection still
    // comes in.
    try {
        // A throw from the board or from any tile lands in the one catch, so a single unreadable
        // tile drops its whole row.
        ParsedRow parsed{.board = BoardEntity::fromJson(*board).copyWith({.remoteRole = QStringLiteral("inspect")}),
                         .tiles = {}};
        // Whatever the account did with it, here it is a board to look at.
        parsed.board.deletedAt.reset();
        const auto tiles = payload->find("tiles");
        if (tiles != payload->end() && tiles->is_array()) {
            for (const Json& tile : *tiles) {
                // Tile entries that are not objects are passed over without failing the row.
                if (tile.is_object()) parsed.tiles.push_back(TileEntity::fromJson(tile));
            }
        }
        return parsed;
    } catch (const std::exception& error) {
        qCWarning(lcSync).noquote() << "[Inspect] row" << rowIdText(row) << "skipped:" << describeError(error);
    }
    return std::nullopt;
}

// Every step below may resume after the program (or a test) has dropped this service: each one keeps the
// service's alive flag and touches nothing once it is down.
QCoro::Task<void> InspectImportService::importUserCollection(QString uid, Cancelled cancelled) {
    const std::shared_ptr<bool> alive = alive_;
    // The purge finishes before the import starts, so no row of the new account is written while
    // old rows remain.
    auto purging = purgeInspect();
    co_await purging;
    if (!*alive) co_return;
    auto importing = importCollection(uid, cancelled);
    co_await importing;
}

QCoro::Task<void> InspectImportService::importCollection(QString uid, Cancelled cancelled,
                                                         std::optional<QString> skipBoardId) {
    const std::shared_ptr<bool> alive = alive_;
    auto fetching = api_.adminFetchUserCollectionFull(uid);
    const Json rows = co_await fetching;
    if (!*alive) co_return;
    std::vector<ParsedRow> parsed;
    for (const Json& row : rows) {
        // A row without an id is never skipped. The others are compared by their id text, so the
        // board that importSingleBoard already stored is not written over.
        if (skipBoardId && row.contains("id") && rowIdText(row) == *skipBoardId) continue;
        if (std::optional<ParsedRow> one = parseRow(row)) parsed.push_back(std::move(*one));
    }
    // One map serves the whole run: downloadAll fills it and rewriteRefs reads it.
    RefMap map;
    auto downloading = downloadAll(parsed, map);
    co_await downloading;
    for (ParsedRow& row : parsed) {
        if (!*alive) co_return;
        // A reference that could not be resolved is not in the map, so its tile is stored with the
        // remote reference still in place.
        auto storing = store(row.board, rewriteRefs(std::move(row.tiles), map), cancelled);
        // False means the run was cancelled or the service is gone. The boards still left are not
        // stored, and those already stored stay.
        if (!co_await storing) co_return;
    }
}

QCoro::Task<void> InspectImportService::importSingleBoard(QString uid, QString boardId, Cancelled cancelled) {
    const std::shared_ptr<bool> alive = alive_;
    auto fetching = api_.adminFetchUserBoard(uid, boardId);
    const Json row = co_await fetching;
    if (!*alive) co_return;
    // A row that parseRow rejects ends the call quietly, with nothing stored and no error.
    std::optional<ParsedRow> parsed = parseRow(row);
    if (!parsed) co_return;
    RefMap map;
    // Only the tiles are moved into pullMedia; the board stays in parsed, so it can still be
    // stored below.
    auto pulling = pullMedia(std::move(parsed->tiles), map);
    std::vector<TileEntity> tiles = co_await pulling;
    if (!*alive) co_return;
    auto storing = store(parsed->board, std::move(tiles), cancelled);
    co_await storing;
}

QCoro::Task<bool> InspectImportService::hasBoard(QString boardId) {
    auto reading = database_.run<bool>(
        [boardId](SqlConnection& c) { return BoardDao::getBoardByIdAnyState(c, boardId).has_value(); });
    const bool found = co_await reading;
    co_return found;
}

// The shared flag is cleared rather than the pointer reset, so coroutines still waiting read false
// from their own copies.
InspectImportService::~InspectImportService() { *alive_ = false; }

QCoro::Task<void> InspectImportService::purgeInspect() {
    const std::shared_ptr<bool> alive = alive_;
    // Both deletions commit together, so a purge never leaves only half the rows gone.
    auto deleting = database_.transaction<bool>([](SqlConnection& c) {
        c.execute(R"(DELETE FROM "tiles")");
        c.execute(R"(DELETE FROM "boards")");
        return true;
    });
    co_await deleting;
    if (!*alive) co_return;
    // The media are removed only after the rows are gone, and only while the service still exists.
    media_.purgeInspectMedia();
}

QCoro::Task<void> InspectImportService::downloadAll(const std::vector<ParsedRow>& rows, RefMap& map) {
    // The job list and the cursor are shared-owned, because every worker holds them across its
    // waits.
    auto jobs = std::make_shared<std::vector<std::pair<bool, QString>>>();
    QSet<QString> seen;
    // The set turns a reference used by several tiles, or twice by one tile, into a single job;
    // local paths never become jobs.
    auto add = [&](bool isImage, const QString& ref) {
        if (!isRemote(ref) || seen.contains(ref)) return;
        seen.insert(ref);
        jobs->emplace_back(isImage, ref);
    };
    for (const ParsedRow& row : rows) {
        for (const TileEntity& tile : row.tiles) {
            add(true, tile.imagePath);
            if (tile.soundPath) add(false, *tile.soundPath);
        }
    }
    if (jobs->empty()) co_return;
    auto next = std::make_shared<int>(0);
    std::vector<QCoro::Task<void>> workers;
    // Each worker runs one resolveRef at a time, so at most kDownloadWorkers downloads run at
    // once. Every worker is awaited before return, which keeps the caller's map alive while they
    // write into it.
    for (int i = 0; i < kDownloadWorkers; ++i) workers.push_back(worker(this, jobs, next, &map));
    for (QCoro::Task<void>& w : workers) co_await w;
}

QCoro::Task<void> InspectImportService::worker(InspectImportService* self,
                                               std::shared_ptr<std::vector<std::pair<bool, QString>>> jobs,
                                               std::shared_ptr<int> next, RefMap* map) {
    // The flag is copied so that the loop can still test it after self is destroyed; self is not
    // touched once the flag reads false.
    const std::shared_ptr<bool> alive = self->alive_;
    while (*alive) {
        // Taken and counted with no wait in between, so no two workers take the same job.
        const int index = (*next)++;
        // A worker ends when its index runs past the end. With 3 jobs, the workers that draw index
        // 3 or higher stop at once.
        if (index >= static_cast<int>(jobs->size())) co_return;
        // The entry is copied, so nothing refers into the job list across the wait.
        const auto [isImage, ref] = (*jobs)[static_cast<size_t>(index)];
        auto resolving = self->resolveRef(ref, isImage, *map);
        // The result is not needed here, because resolveRef records each success in the map
        // itself.
        co_await resolving;
    }
}

QCoro::Task<std::optional<QString>> InspectImportService::resolveRef(QString ref, bool isImage, RefMap& map) {
    // A reference already resolved in this run returns its stored path without touching the disk
    // or the network.
    if (map.contains(ref)) co_return map.value(ref);
    const QString mediaId = mediaIdOf(ref);
    // The id becomes a file name under inspect_media and a segment of the download address: another account's
    // data decides it, so anything but a plain id stays a remote reference.
    if (!MediaPathResolver::isSafeId(mediaId)) {
        qCWarning(lcSync).noquote() << "[Inspect] media id refused (not a plain id); the tile keeps its reference";
        co_return std::nullopt;
    }
    // The try covers the file checks, the download and the save. Any failure is logged and gives
    // nothing, so the tile keeps its remote reference.
    try {
        const QStringList extensions =
            isImage ? QStringList{QStringLiteral(".jpg"), QStringLiteral(".png"), QStringLiteral(".bin")}
                    : QStringList{QStringLiteral(".wav"), QStringLiteral(".m4a"), QStringLiteral(".bin")};
        // An earlier run may have stored the file under any extension in the list. The first file
        // found, in list order, is reused and nothing is downloaded.
        for (const QString& extension : extensions) {
            const QString path = mediaPath(mediaId, isImage, extension);
            if (media_.remoteMediaFileExists(path)) {
                map.insert(ref, path);
                co_return path;
            }
        }
        const std::shared_ptr<bool> alive = alive_;
        auto downloading = api_.downloadMedia(mediaId);
        const MediaDownload download = co_await downloading;
        if (!*alive) co_return std::nullopt;
        // The extension comes from the content type the backend reports, not from the reference.
        const QString extension = BoardSyncMedia::extForContentType(
            download.contentType, isImage ? BoardSyncMedia::Kind::picture : BoardSyncMedia::Kind::recording);
        const QString stored = media_.saveRemoteMediaBytes(mediaPath(mediaId, isImage, extension), download.bytes);
        // The map records the path that saveRemoteMediaBytes returned, and that is the path the
        // tiles will carry.
        map.insert(ref, stored);
        co_return stored;
    } catch (...) {
        qCWarning(lcSync).noquote() << "[Inspect] downloadMedia failed for" << mediaId + QStringLiteral(":")
                                    << describeError(std::current_exception());
    }
    co_return std::nullopt;
}

// Image and sound are looked up separately, and a reference missing from the map stays unchanged.
std::vector<TileEntity> InspectImportService::rewriteRefs(std::vector<TileEntity> tiles, const RefMap& map) {
    for (TileEntity& tile : tiles) {
        if (map.contains(tile.imagePath)) tile = tile.copyWith({.imagePath = map.value(tile.imagePath)});
        if (tile.soundPath && map.contains(*tile.soundPath))
            tile = tile.copyWith({.soundPath = map.value(*tile.soundPath)});
    }
    return tiles;
}

// One media after another, unlike the worker pool. Once the service is gone, the loop breaks and
// the remaining tiles are returned as they came.
QCoro::Task<std::vector<TileEntity>> InspectImportService::pullMedia(std::vector<TileEntity> tiles, RefMap& map) {
    const std::shared_ptr<bool> alive = alive_;
    for (TileEntity& tile : tiles) {
        if (!*alive) break;
        if (isRemote(tile.imagePath)) {
            auto resolving = resolveRef(tile.imagePath, true, map);
            if (const std::optional<QString> path = co_await resolving) tile = tile.copyWith({.imagePath = *path});
            if (!*alive) break;
        }
        if (tile.soundPath && isRemote(*tile.soundPath)) {
            auto resolving = resolveRef(*tile.soundPath, false, map);
            if (const std::optional<QString> path = co_await resolving) tile = tile.copyWith({.soundPath = *path});
        }
    }
    co_return tiles;
}

QCoro::Task<bool> InspectImportService::store(BoardEntity board, std::vector<TileEntity> tiles, Cancelled cancelled) {
    const std::shared_ptr<bool> alive = alive_;
    // The id map must be loaded before canonicalTovakaId reads it.
    auto loading = idMap_.ensureLoaded();
    co_await loading;
    if (!*alive) co_return false;
    // A newer import or a purge may have come while this one waited; then this board must not land.
    if (cancelled && cancelled()) co_return false;
    for (TileEntity& tile : tiles) {
        // Only arasaac tiles get a canonical id. When none is found, the tile keeps the id it has.
        if (tile.imageSource != ImageSource::arasaac) continue;
        const std::optional<int> canonical = canonicalTovakaId(idMap_, tile.arasaacId, tile.tovakaId, tile.imagePath);
        if (canonical && canonical != tile.tovakaId) tile = tile.copyWith({.tovakaId = *canonical});
    }
    // The rows are built before the transaction and moved into it, so the transaction's lambda
    // captures no member of the service.
    RowValues boardRow = BoardEntityMapper::toCompanion(board);
    std::vector<RowValues> tileRows;
    tileRows.reserve(tiles.size());
    for (const TileEntity& tile : tiles) tileRows.push_back(TileEntityMapper::toCompanion(tile));
    auto writing =
        database_.transaction<bool>([boardRow = std::move(boardRow), tileRows = std::move(tileRows)](SqlConnection& c) {
            BoardDao::upsertBoard(c, boardRow);
            for (const RowValues& row : tileRows) {
                // An existing tile with this id is updated and a new one is inserted, so a second
                // import of a board keeps one row per tile id. Tiles no longer on the board are
                // not removed here.
                const QString id = std::get<QString>(*row.get(tiles_col::id));
                if (TileDao::getTileById(c, id))
                    TileDao::updateTile(c, row);
                else
                    TileDao::insertTile(c, row);
            }
            return true;
        });
    co_await writing;
    // True is returned even if the service went away during the write; importCollection's alive
    // check before the next board stops the run.
    co_return true;
}

}  // namespace tovaka
