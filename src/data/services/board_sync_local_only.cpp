#include "data/services/board_sync_local_only.h"

#include <QHash>
#include <QtDebug>
#include <nlohmann/json.hpp>

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/database/daos/board_dao.h"
#include "data/services/api_json.h"
#include "data/services/tovaka_api_client.h"
#include "domain/repositories/board_repository.h"
#include "platform/clock.h"

namespace tovaka {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kSchemaVersion = 4;

Json purgeItem(const QString& boardId, const std::string& now) {
    const std::string id = boardId.toStdString();
    Json item = Json::object();
    item["id"] = id;
    item["name"] = "";
    item["payload"] = Json{{"board", Json{{"id", id}}}, {"tiles", Json::array()}};
    item["schema_version"] = kSchemaVersion;
    item["client_updated_at"] = now;
    item["deleted_at"] = now;
    item["sort_order"] = 0;
    item["purge"] = true;
    return item;
}

// A status from the backend, fit for one short log line.
QString printableStatus(const QString& status) {
    constexpr qsizetype kMaxLength = 40;
    QString out;
    for (QChar c : status.left(kMaxLength)) out += (c.unicode() < 0x20 || c.unicode() == 0x7f) ? u'?' : c;
    return out;
}

// Only a confirmed deletion ends an id's wait: "conflict" and any other answer may leave the cloud copy in place,
// and an id gone from the queue for good would leave it there forever.
void applyPurgeResults(const Json& results, const PendingPurgeQueue::Snapshot& sent, PendingPurgeQueue& queue) {
    QHash<QString, QString> statusOf;
    for (const Json& result : results) {
        const std::optional<QString> id = api_json::textMember(result, "id");
        if (!id) continue;
        statusOf.insert(*id, api_json::textMember(result, "status").value_or(QStringLiteral("none")));
    }
    QStringList confirmed;
    QStringList kept;
    for (const QString& id : sent.ids) {
        const auto status = statusOf.constFind(id);
        if (status != statusOf.constEnd() && *status == QLatin1String("deleted")) {
            confirmed.append(id);
        } else {
            const QString why = status == statusOf.constEnd() ? QStringLiteral("no answer") : printableStatus(*status);
            kept.append(QStringLiteral("%1 (%2)").arg(id, why));
        }
    }
    queue.removeConfirmed(sent, confirmed);
    if (!kept.isEmpty()) {
        qCWarning(lcSync).noquote() << "[Sync] local-only purge not confirmed, kept queued:"
                                    << kept.join(QStringLiteral(", "));
    }
}

void logDeferred(const std::exception& error) {
    qCWarning(lcSync).noquote() << "[Sync] local-only purge deferred:" << describeError(error);
}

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
      clock_(clock),
      purges_(preferences) {}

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
    auto device = deviceLocalOnly();
    if (co_await device) throw LocalOnlyException(true);
    for (const QString& id : boardIds) {
        auto load = boards_.getBoardByIdAnyState(id);
        const BoardPtr board = co_await load;
        if (board && board->syncMode == BoardSyncMode::localOnly) throw LocalOnlyException(false);
    }
}

QCoro::Task<> LocalOnlySync::setBoardSyncMode(QString boardId, BoardSyncMode mode) {
    auto run = setModes(QStringList{boardId}, mode);
    co_await run;
}

QCoro::Task<> LocalOnlySync::setAllOwnBoardsSyncMode(BoardSyncMode mode) {
    const std::optional<QString> account = sessionUserId();
    auto load = boards_.getAllBoards();
    const BoardList all = co_await load;
    QStringList ids;
    for (const BoardPtr& board : all) {
        if (!board || !isOwnSyncableBoard(*board)) continue;
        if (board->accountUserId && board->accountUserId != account) continue;
        ids.append(board->id);
    }
    auto run = setModes(ids, mode);
    co_await run;
}

QCoro::Task<> LocalOnlySync::setModes(QStringList boardIds, BoardSyncMode mode) {
    QStringList toPurge;
    QStringList toPush;
    for (const QString& id : boardIds) {
        auto load = boards_.getBoardByIdAnyState(id);
        const BoardPtr board = co_await load;
        if (!board || !isOwnSyncableBoard(*board) || board->syncMode == mode) continue;
        auto write = boards_.setBoardSyncMode(id, mode);
        co_await write;
        if (mode == BoardSyncMode::localOnly) {
            if (host_.cancelPendingPush) host_.cancelPendingPush(id);
            if (board->lastSyncedAt) toPurge.append(id);
        } else if (!board->deletedAt) {
            toPush.append(id);
        }
    }

    if (mode == BoardSyncMode::localOnly) {
        purges_.add(toPurge);
    } else {
        purges_.remove(boardIds);
        if (!toPush.isEmpty() && host_.resetMediaIdMap) host_.resetMediaIdMap();
    }

    if (!toPurge.isEmpty()) {
        auto flush = flushPendingPurges();
        co_await flush;
    }
    if (host_.pushBoard) {
        for (const QString& id : toPush) host_.pushBoard(id);
    }
}

QCoro::Task<> LocalOnlySync::flushPendingPurges() {
    if (!sessionUserId()) co_return;
    const PendingPurgeQueue::Snapshot sent = purges_.snapshot();
    if (sent.ids.isEmpty()) co_return;

    const std::string now = clock_.now().toUtc().toIso8601Std();
    Json items = Json::array();
    for (const QString& id : sent.ids) items.push_back(purgeItem(id, now));

    Json results;
    try {
        auto request = api_.pushSyncBoards(std::move(items));
        results = co_await request;
    } catch (const std::exception& error) {
        logDeferred(error);
        co_return;
    }

    applyPurgeResults(results, sent, purges_);
}

}  // namespace tovaka
