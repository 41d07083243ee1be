#include "data/services/board_sync_local_only.h"

#include <QHash>
#include <QtDebug>

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/database/daos/board_dao.h"
#include "data/services/pending_purges.h"
#include "data/services/tovaka_api_client.h"
#include "domain/repositories/board_repository.h"
#include "platform/clock.h"
#include "platform/preferences.h"

namespace tovaka {

namespace {

using Json = pending_purges::Json;
using pending_purges::SentPurge;

void logDeferred(const std::exception& error) {
    qCWarning(lcSync).noquote() << "[Sync] local-only purge deferred:" << describeError(error);
}

// Where earlier versions kept the queue; the boards table holds the same ids now.
constexpr const char* kLegacyQueueKey = "sync_pending_local_only_purges";

}  // namespace

LocalOnlyException::LocalOnlyException(bool device)
    : std::runtime_error(device ? "LocalOnlyException(device: true)" : "LocalOnlyException(device: false)"),
      device_(device) {}

bool isOwnSyncableBoard(const BoardEntity& board) {
    return !board.remoteRole && !board.isLocked &&
           board.description != QString::fromLatin1(BoardDao::kLegacyPackDescription);
}

LocalOnlySync::LocalOnlySync(LocalOnlySyncHost host, TovakaApiClient& api, BoardRepository& boards,
                             Preferences& preferences, std::function<QCoro::Task<bool>()> readDeviceLocalOnly,
                             const Clock& clock)
    : host_(std::move(host)),
      api_(api),
      boards_(boards),
      readDeviceLocalOnly_(std::move(readDeviceLocalOnly)),
      clock_(clock) {
    // Each id of the old queue names a local-only board that still has its last sync, so the boards table queues
    // it too; an id of a board that is synced again was a stale purge that must never be sent.
    try {
        preferences.remove(QString::fromLatin1(kLegacyQueueKey));
    } catch (const std::exception& error) {
        qCWarning(lcSync).noquote() << "[Sync] old local-only purge list not removed:" << describeError(error);
    }
}

std::optional<QString> LocalOnlySync::sessionUserId() const {
    if (!host_.sessionUserId) return std::nullopt;
    return host_.sessionUserId();
}

QCoro::Task<bool> LocalOnlySync::deviceLocalOnly() {
    if (!readDeviceLocalOnly_) co_return false;
    try {
        auto read = readDeviceLocalOnly_();
        const bool localOnly = co_await read;
        co_return localOnly;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> LocalOnlySync::ensureCloudAllowed(QStringList boardIds) {
    const AliveFlag::Token alive = alive_.token();
    auto device = deviceLocalOnly();
    const bool deviceWide = co_await device;
    if (!*alive) throw GoneException("local-only sync was closed");
    if (deviceWide) throw LocalOnlyException(true);
    for (const QString& id : boardIds) {
        auto load = boards_.getBoardByIdAnyState(id);
        const BoardPtr board = co_await load;
        if (!*alive) throw GoneException("local-only sync was closed");
        if (board && board->syncMode == BoardSyncMode::localOnly) throw LocalOnlyException(false);
    }
}

QCoro::Task<> LocalOnlySync::setBoardSyncMode(QString boardId, BoardSyncMode mode) {
    const AliveFlag::Token alive = alive_.token();
    auto load = boards_.getBoardByIdAnyState(boardId);
    const BoardPtr board = co_await load;
    if (!*alive) throw GoneException("local-only sync was closed");
    BoardList boards;
    if (board && isOwnSyncableBoard(*board)) boards.push_back(board);
    auto run = setModes(std::move(boards), mode);
    co_await run;
}

QCoro::Task<> LocalOnlySync::setAllOwnBoardsSyncMode(BoardSyncMode mode) {
    const std::optional<QString> account = sessionUserId();
    const AliveFlag::Token alive = alive_.token();
    auto load = boards_.getAllBoards();
    const BoardList all = co_await load;
    if (!*alive) throw GoneException("local-only sync was closed");
    BoardList boards;
    for (const BoardPtr& board : all) {
        if (!board || !isOwnSyncableBoard(*board)) continue;
        if (board->accountUserId && board->accountUserId != account) continue;
        boards.push_back(board);
    }
    auto run = setModes(std::move(boards), mode);
    co_await run;
}

QCoro::Task<> LocalOnlySync::setModes(BoardList boards, BoardSyncMode mode) {
    QStringList ids;
    bool pushesAfresh = false;
    for (const BoardPtr& board : boards) {
        ids.append(board->id);
        if (board->syncMode != mode && !board->deletedAt) pushesAfresh = true;
    }

    // The media ids go before the switch: were they forgotten after it, a stop in between would leave boards
    // that go up naming files the purge may have taken from the backend. Forgotten needlessly, files are only
    // uploaded again.
    if (mode == BoardSyncMode::synced && pushesAfresh && host_.resetMediaIdMap) host_.resetMediaIdMap();

    // Modes and queue in one write: it throws on failure, and then nothing changed.
    const AliveFlag::Token alive = alive_.token();
    auto write = boards_.setBoardSyncModes(ids, mode);
    const QStringList changed = co_await write;
    if (!*alive) co_return;  // the switch is stored; a later sync finishes what followed it

    if (mode == BoardSyncMode::localOnly) {
        const quint64 number = ++switches_;
        for (const QString& id : changed) {
            if (host_.cancelPendingPush) host_.cancelPendingPush(id);
            queuedBy_.insert(id, number);
        }
        // Also when nothing changed now: boards switched earlier may still wait for their purge.
        auto flush = flushPendingPurges();
        co_await flush;
        co_return;
    }

    QStringList toPush;
    for (const BoardPtr& board : boards) {
        queuedBy_.remove(board->id);
        if (board->deletedAt) continue;
        // A board already synced but without a cloud copy (purged, or never sent) is what an earlier switch to
        // sync leaves when the program stops before its push: it goes now.
        if (changed.contains(board->id) || !board->lastSyncedAt) toPush.append(board->id);
    }
    if (host_.pushBoard) {
        for (const QString& id : toPush) host_.pushBoard(id);
    }
}

QCoro::Task<QStringList> LocalOnlySync::pendingServerPurges() {
    auto read = boards_.getBoardsAwaitingPurge(sessionUserId());
    const BoardList waiting = co_await read;
    QStringList ids;
    for (const BoardPtr& board : waiting) ids.append(board->id);
    ids.sort();
    co_return ids;
}

QCoro::Task<> LocalOnlySync::flushPendingPurges() {
    const std::optional<QString> account = sessionUserId();
    if (!account) co_return;

    // The queue as the database holds it now, right before the request: a board switched back to sync is no
    // longer in it, whatever an earlier flush or switch saw.
    const AliveFlag::Token alive = alive_.token();
    std::vector<SentPurge> sent;
    try {
        auto read = boards_.getBoardsAwaitingPurge(account);
        const BoardList waiting = co_await read;
        if (!*alive) co_return;
        for (const BoardPtr& board : waiting) {
            if (!board->lastSyncedAt) continue;
            sent.push_back({.id = board->id, .syncedAt = *board->lastSyncedAt, .queuedBy = queuedBy_.value(board->id)});
        }
    } catch (const std::exception& error) {
        logDeferred(error);
        co_return;
    }
    if (sent.empty()) co_return;

    const std::string now = clock_.now().toUtc().toIso8601Std();
    Json items = Json::array();
    for (const SentPurge& purge : sent) items.push_back(pending_purges::purgeItem(purge.id, now));

    Json results;
    try {
        auto request = api_.pushSyncBoards(std::move(items));
        results = co_await request;
    } catch (const std::exception& error) {
        logDeferred(error);
        co_return;
    }
    if (!*alive) co_return;

    std::vector<std::pair<QString, Timestamp>> removed;
    for (const SentPurge& purge : pending_purges::confirmedPurges(results, sent)) {
        if (queuedBy_.value(purge.id) == purge.queuedBy) removed.emplace_back(purge.id, purge.syncedAt);
    }
    if (removed.empty()) co_return;
    QStringList cleared;
    try {
        auto write = boards_.markCloudCopiesRemoved(std::move(removed));
        cleared = co_await write;
    } catch (const std::exception& error) {
        // The boards stay queued; purging them again at the next flush does no harm.
        logDeferred(error);
        co_return;
    }
    if (!*alive) co_return;

    // A board switched back to sync while its purge was on the way lost the cloud copy all the same: it goes up
    // again as a new one.
    for (const QString& id : cleared) {
        queuedBy_.remove(id);
        BoardPtr board;
        try {
            auto load = boards_.getBoardByIdAnyState(id);
            board = co_await load;
        } catch (const std::exception& error) {
            if (!*alive) co_return;
            logDeferred(error);
            continue;
        }
        if (!*alive) co_return;
        if (board && board->syncMode == BoardSyncMode::synced && !board->deletedAt && host_.pushBoard)
            host_.pushBoard(id);
    }
}

}  // namespace tovaka
