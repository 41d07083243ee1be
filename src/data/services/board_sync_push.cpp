/*
 * Sends boards to the backend in batches and runs a debounced per-board push. pushBoards re-reads
 * each board's snapshot, uploads its media and builds one item per board. Each batch goes to the
 * account's or a patient's endpoint, and accepted boards are stamped from their snapshot. The
 * media id map is loaded once and saved once at the end if any upload changed it. pushBoard arms a
 * per-board timer whose latch lets callers await the push; a later call, cancel or destruction
 * releases the waiter instead.
 */
#include "data/services/board_sync_push.h"

#include <QTimer>
#include <algorithm>

#include "core/util/describe_error.h"
#include "core/utils/async_latch.h"
#include "data/database/daos/board_dao.h"
#include "data/models/board_mapper.h"
#include "data/services/board_sync_media.h"
#include "data/services/tovaka_api_client.h"
#include "domain/repositories/tile_repository.h"

namespace tovaka {

namespace {

using Json = BoardSyncContext::Json;

constexpr int kSchemaVersion = 4;

QString pushLine(const char* text) { return QString::fromUtf8(text); }

// One manifest item: the board's sync JSON and tiles, its update time in UTC ISO form, and
// deleted_at as null for a live board.
Json syncItem(const BoardEntity& board, const std::vector<TileEntity>& tiles) {
    Json tileList = Json::array();
    for (const TileEntity& tile : tiles) tileList.push_back(tile.toJson());
    Json item = Json::object();
    item["id"] = board.id.toStdString();
    item["name"] = board.name.toStdString();
    item["payload"] = Json{{"board", board.toSyncJson()}, {"tiles", std::move(tileList)}};
    item["schema_version"] = kSchemaVersion;
    item["client_updated_at"] = board.updatedAt.toUtc().toIso8601Std();
    item["deleted_at"] = board.deletedAt ? Json(board.deletedAt->toUtc().toIso8601Std()) : Json();
    item["sort_order"] = board.sortOrder;
    return item;
}

// Tiles linking to the keyboard board point to the sentinel instead. The vector is taken by value,
// so the caller's tiles are unchanged.
std::vector<TileEntity> withKeyboardSentinel(std::vector<TileEntity> tiles, const QString& keyboardId) {
    const QString sentinel = QString::fromLatin1(BoardSyncService::kKeyboardSentinel);
    for (TileEntity& tile : tiles) {
        if (tile.navigationBoardId == keyboardId) tile = tile.copyWith({.navigationBoardId = sentinel});
    }
    return tiles;
}

// Where a board goes: own boards to the account's endpoint, a patient's managed copies to that patient.
bool goesTo(const BoardEntity& board, const std::optional<QString>& recipientId) {
    // With no recipient, only own boards (no role) go. With one, only managed copies whose
    // counterpart is that recipient: a managed copy for patient A is skipped when pushing to B.
    if (!recipientId) return !board.remoteRole;
    return board.remoteRole == QLatin1String("managed") && board.remoteCounterpartUserId == recipientId;
}

QString statusText(const Json& result) {
    const auto it = result.find("status");
    // A reply without a status reads "null" and one that is not a string is dumped as JSON; both
    // land in the unknown-status warning.
    if (it == result.end()) return QStringLiteral("null");
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

}  // namespace

BoardSyncPush::BoardSyncPush(BoardSyncContext& context, BoardSyncMedia& media) : context_(context), media_(media) {}

// Stops pending timers and releases waiting callers on a later turn of the event loop.
BoardSyncPush::~BoardSyncPush() { cancelPendingPushes(); }

// --- Batches --------------------------------------------------------------------------------------------------

QCoro::Task<PushOutcome> BoardSyncPush::pushBoards(BoardList boards, std::optional<QString> recipientId,
                                                   std::optional<QString> builtinKeyboardId) {
    // Null and local-only boards are dropped first; if none remain, the empty outcome returns
    // without touching the media map.
    std::erase_if(boards, [](const BoardPtr& board) { return !board || board->syncMode == BoardSyncMode::localOnly; });
    PushOutcome outcome;
    if (boards.empty()) co_return outcome;

    // One map is shared by all batches; pushMediaForTiles may change it and sets mapChanged. If a
    // batch request throws, the function exits before the save below.
    BoardSyncContext::MediaIdMap map = context_.loadMediaIdMap();
    bool mapChanged = false;

    // With a batch size of 10, 25 boards go as items 0–9, 10–19 and 20–24.
    for (std::size_t start = 0; start < boards.size(); start += BoardSyncService::kPushBatchSize) {
        const std::size_t end = std::min(boards.size(), start + BoardSyncService::kPushBatchSize);
        Json items = Json::array();
        // What each sent board was when it was read, to tell at the answer whether it changed meanwhile.
        QHash<QString, BoardPushSnapshot> sentAs;
        for (std::size_t i = start; i < end; ++i) {
            const QString boardId = boards[i]->id;
            try {
                // The board as it is now, not as the caller listed it: it may have changed since, or become
                // local-only or another kind of board.
                QCoro::Task<std::optional<BoardPushSnapshot>> snapshotting =
                    context_.deps().boardDao.readPushSnapshot(boardId);
                std::optional<BoardPushSnapshot> snapshot = co_await snapshotting;
                // A board that has vanished is skipped without a count.
                if (!snapshot) continue;
                const BoardEntity board = BoardMapper::toEntity(snapshot->board);
                if (board.syncMode == BoardSyncMode::localOnly || !goesTo(board, recipientId)) continue;
                QCoro::Task<TileList> reading = context_.deps().tiles.getTilesForBoard(board.id);
                TileList tiles = co_await reading;
                QCoro::Task<std::optional<std::vector<TileEntity>>> uploading =
                    media_.pushMediaForTiles(std::move(tiles), map, mapChanged, recipientId);
                std::optional<std::vector<TileEntity>> sent = co_await uploading;
                // A board whose media failed is left out of the batch and counted as failed.
                if (!sent) {
                    BoardSyncContext::warn(pushLine("[Sync] skipping ") + board.id +
                                           pushLine(" (media upload failed)"));
                    ++outcome.failed;
                    continue;
                }
                if (builtinKeyboardId) sent = withKeyboardSentinel(std::move(*sent), *builtinKeyboardId);
                items.push_back(syncItem(board, *sent));
                // The snapshot is kept by id so the answer can stamp the exact state that was
                // sent.
                sentAs.insert(board.id, std::move(*snapshot));
            } catch (...) {
                BoardSyncContext::warn(pushLine("[Sync] building push item for ") + boardId + pushLine(" failed: ") +
                                       describeError(std::current_exception()));
                ++outcome.failed;
            }
        }
        // A batch with nothing to send makes no request.
        if (items.empty()) continue;

        Json results;
        if (recipientId) {
            QCoro::Task<Json> sending = context_.deps().api.pushPatientBoards(*recipientId, std::move(items));
            results = co_await sending;
        } else {
            QCoro::Task<Json> sending = context_.deps().api.pushSyncBoards(std::move(items));
            results = co_await sending;
        }
        // One sync time and account id stamp every confirmed board of the batch.
        const Timestamp syncedAt = context_.now();
        const std::optional<QString> accountId = context_.sessionUserId();
        for (const Json& result : results) {
            const std::optional<QString> id = BoardSyncContext::textOf(result, "id");
            // An answer about a board this batch did not send changes nothing here.
            if (!id || !sentAs.contains(*id)) continue;
            const QString status = statusText(result);
            if (status == QLatin1String("created") || status == QLatin1String("updated") ||
                status == QLatin1String("deleted")) {
                // take removes the snapshot, so a second answer for the same id is ignored.
                QCoro::Task<PushStamp> marking =
                    context_.deps().boardDao.stampPushedBoard(sentAs.take(*id), syncedAt, accountId);
                const PushStamp stamp = co_await marking;
                // A board changed meanwhile is still counted as pushed; the stamp leaves it for
                // the next push.
                if (stamp == PushStamp::changed)
                    BoardSyncContext::log(pushLine("[Sync] ") + *id +
                                          pushLine(" changed while its push was on the way; it goes again next time"));
                ++outcome.pushed;
            } else if (status == QLatin1String("server_newer")) {
                // These ids go back to the caller, which may re-pull them.
                outcome.serverNewer << *id;
            } else if (status == QLatin1String("conflict") || status == QLatin1String("invalid") ||
                       status == QLatin1String("too_large")) {
                ++outcome.failed;
                BoardSyncContext::warn(pushLine("[Sync] push ") + *id + pushLine(" rejected: ") + status);
            } else {
                ++outcome.failed;
                BoardSyncContext::warn(pushLine("[Sync] push ") + *id + pushLine(" unknown status: ") + status);
            }
        }
    }
    if (mapChanged) context_.saveMediaIdMap(map);
    co_return outcome;
}

QCoro::Task<> BoardSyncPush::pushBoardNow(QString boardId) {
    // Nothing is sent without a signed-in session.
    if (!context_.sessionUserId()) co_return;
    QCoro::Task<BoardPtr> reading = context_.deps().boards.getBoardByIdAnyState(boardId);
    const BoardPtr board = co_await reading;
    if (!board) co_return;
    if (board->remoteRole == QLatin1String("managed") && board->remoteCounterpartUserId) {
        const QString recipientId = *board->remoteCounterpartUserId;
        std::optional<QString> keyboardId;
        // Links to the built-in keyboard become the sentinel only when the recipient is the stored
        // built-in recipient.
        if (context_.loadBuiltinRecipientId() == recipientId) {
            QCoro::Task<std::optional<QString>> resolving = context_.resolveLocalKeyboardId();
            keyboardId = co_await resolving;
        }
        QCoro::Task<PushOutcome> pushing = pushBoards(BoardList{board}, recipientId, keyboardId);
        co_await pushing;
    } else if (!board->remoteRole) {
        QCoro::Task<PushOutcome> pushing = pushBoards(BoardList{board}, std::nullopt, std::nullopt);
        co_await pushing;
    }
    // Received and built-in mirrors are never pushed.
}

// --- Debounce -------------------------------------------------------------------------------------------------

QCoro::Task<> BoardSyncPush::pushBoard(QString boardId) {
    // A pending push of the same board is released and replaced. Three calls within the debounce
    // let the first two callers resume and run one push.
    if (pending_.contains(boardId)) release(pending_.take(boardId));
    auto done = std::make_shared<AsyncLatch>();
    // Parented to timers_, so pending timers go with this object.
    auto* timer = new QTimer(&timers_);
    timer->setSingleShot(true);
    timer->setInterval(context_.deps().pushDebounce);
    // The timer is the connection's context, so a deleted timer can no longer fire the handler.
    QObject::connect(timer, &QTimer::timeout, timer, [this, boardId, timer] { onTimer(boardId, timer); });
    pending_.insert(boardId, Pending{done, timer});
    timer->start();
    auto waiting = done->wait();
    co_await waiting;
}

void BoardSyncPush::onTimer(const QString& boardId, QTimer* timer) {
    const auto it = pending_.find(boardId);
    if (it == pending_.end() || it->timer != timer) return;  // replaced or cancelled meanwhile
    // Copied before erasing, since the iterator's entry is removed next.
    const Pending entry = *it;
    pending_.erase(it);
    timer->deleteLater();
    std::shared_ptr<void> owner = owner_.lock();
    // Once the owner is gone, no push runs, but the waiting caller is still released.
    if (!owner) {
        entry.done->open();
        return;
    }
    // Started without being awaited; it holds the owner and a raw self pointer until the push
    // ends.
    runPending(std::move(owner), this, boardId, entry.done);
}

QCoro::Task<> BoardSyncPush::runPending([[maybe_unused]] std::shared_ptr<void> owner, BoardSyncPush* self,
                                        QString boardId, std::shared_ptr<AsyncLatch> done) {
    // `owner` keeps this part alive until the push has ended.
    try {
        QCoro::Task<> pushing = self->pushBoardNow(boardId);
        co_await pushing;
    } catch (...) {
        BoardSyncContext::warn(QString::fromLatin1("[Sync] pushBoard(") + boardId + QString::fromLatin1(") failed: ") +
                               describeError(std::current_exception()));
    }
    // Opens whether the push succeeded or threw, so the caller of pushBoard always resumes.
    done->open();
}

void BoardSyncPush::cancelPendingPush(const QString& boardId) {
    if (pending_.contains(boardId)) release(pending_.take(boardId));
}

void BoardSyncPush::cancelPendingPushes() {
    // pending_ is emptied before the entries are released.
    const QHash<QString, Pending> all = std::exchange(pending_, {});
    for (const Pending& entry : all) release(entry);
}

void BoardSyncPush::release(Pending pending) {
    pending.timer->stop();
    pending.timer->deleteLater();
    std::shared_ptr<AsyncLatch> done = pending.done;
    // Deferred with a zero-delay timer so the waiter resumes from the event loop.
    QTimer::singleShot(0, [done] { done->open(); });
}

}  // namespace tovaka
