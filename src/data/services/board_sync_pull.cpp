/*
 * Stores boards fetched from the backend and runs the account's full sync. syncAccountBoards
 * claims loose boards, flushes pending purges and reads the device mode, then maps controller ids
 * to e-mails and fetches the manifest. Each entry then goes through reconcileEntry, which
 * restamps, tombstones or pulls it through pullBoard. Received mirrors the manifest no longer
 * lists are purged, and last comes the push phase, which re-pulls boards the backend holds newer.
 * Every step adds its counts to one SyncRunState passed by reference. Most failures are logged and
 * absorbed, while being offline ends the run early.
 */
#include "data/services/board_sync_pull.h"

#include "core/util/describe_error.h"
#include "data/database/daos/board_dao.h"
#include "data/services/api_exception.h"
#include "data/services/board_sync_media.h"
#include "data/services/board_sync_push.h"
#include "data/services/tovaka_api_client.h"
#include "domain/repositories/board_repository.h"

namespace tovaka {

namespace {

using Json = BoardSyncContext::Json;

// Turns a UTF-8 literal into a QString for log lines.
QString pullLine(const char* text) { return QString::fromUtf8(text); }

// Describes the exception being handled, so it is only meaningful inside a catch block.
QString errorText() { return describeError(std::current_exception()); }

std::optional<QString> emailOf(const QHash<QString, QString>& emails, const std::optional<QString>& userId,
                               const std::optional<QString>& fallback) {
    // The controller list wins; an id missing from it, or no id at all, yields the fallback, e.g.
    // the e-mail already stored on the local row.
    if (userId && emails.contains(*userId)) return emails.value(*userId);
    return fallback;
}

// Chooses the kind of the stored board from the options. With no role and no author it is a plain
// pull that takes the counterpart from the options. With an author and no role it is a received
// board from that author, whose e-mail is looked up. With a role, the role and counterpart come
// from the options.
SyncedBoardStamp stampFor(const Json& row, const PullOptions& options, const Timestamp& now) {
    SyncedBoardStamp stamp{.deviceWide = options.deviceWide};
    if (!options.role && !options.authorUserId) {
        stamp.remoteCounterpartUserId = options.counterpartUserId;
        stamp.remoteCounterpartEmail = options.counterpartEmail;
    } else if (!options.role) {
        stamp.remoteRole = QStringLiteral("received");
        stamp.remoteCounterpartUserId = options.authorUserId;
        stamp.remoteCounterpartEmail = emailOf(options.controllerEmails, options.authorUserId, options.existingEmail);
    } else {
        stamp.remoteRole = options.role;
        stamp.remoteCounterpartUserId = options.counterpartUserId;
        // A built-in board with no counterpart given takes the row's owner id, or else its author
        // id.
        if (*options.role == QLatin1String("builtin") && !stamp.remoteCounterpartUserId) {
            stamp.remoteCounterpartUserId = BoardSyncContext::textOf(row, "owner_user_id");
            if (!stamp.remoteCounterpartUserId)
                stamp.remoteCounterpartUserId = BoardSyncContext::textOf(row, "author_user_id");
        }
        stamp.remoteCounterpartEmail = options.counterpartEmail;
    }
    // serverRevisionUs is set only when the row carries a parsable client_updated_at; syncedAt
    // then falls back to the current time.
    const std::optional<Timestamp> serverTime = BoardSyncContext::parseUtc(row.value("client_updated_at", Json()));
    if (serverTime) stamp.serverRevisionUs = serverTime->microsecondsSinceEpoch();
    stamp.syncedAt = serverTime.value_or(now);
    stamp.sameKindOnly = true;
    return stamp;
}

// Whether the full sync may restamp, delete or replace the local row of a manifest entry: a board of this account
// (or of none) that is its own or received, and, for an entry from an author, one received from that author. A
// received board that the manifest now lists as the account's own becomes its own.
bool accountSyncMayTouch(const BoardEntity& local, const std::optional<QString>& author, const QString& userId) {
    // With an author, the local row must be a received board from that same author.
    if (author)
        return syncMayTouch(local, {.remoteRole = QStringLiteral("received"), .counterpartUserId = author}, userId);
    if (syncMayTouch(local, {}, userId)) return true;
    // Lets a received board of this account, or of none, be touched by an entry that has no
    // author, so it can be restamped as own.
    return local.remoteRole == QLatin1String("received") && (!local.accountUserId || local.accountUserId == userId);
}

// The row's tiles that are objects; tiles whose id could not serve as a file or folder name are left out.
std::vector<TileEntity> tilesOf(const Json& payload, const QString& boardId) {
    // A payload without a tiles array gives an empty list; elements that are not objects are
    // dropped without a count.
    std::vector<TileEntity> tiles;
    const auto list = payload.find("tiles");
    if (list == payload.end() || !list->is_array()) return tiles;
    int refused = 0;
    for (const Json& element : *list) {
        if (!element.is_object()) continue;
        TileEntity tile = TileEntity::fromJson(element);
        if (!BoardSyncContext::isSafeId(tile.id)) {
            ++refused;
            continue;
        }
        tiles.push_back(std::move(tile));
    }
    // One warning per board, with the number of refused tiles.
    if (refused > 0)
        BoardSyncContext::warn(QStringLiteral("[Sync] pulled board %1: skipped %2 tile(s) whose id is not a plain id")
                                   .arg(boardId)
                                   .arg(refused));
    return tiles;
}

}  // namespace

BoardSyncPull::BoardSyncPull(BoardSyncContext& context, BoardSyncMedia& media, BoardSyncPush& push)
    : context_(context), media_(media), push_(push) {}

QCoro::Task<PullResult> BoardSyncPull::pullBoard(QString entryId, QCoro::Task<Json> fetch, PullOptions options) {
    Json row;
    try {
        // The fetch task is created by the caller but only runs once awaited here, so its failures
        // are handled by this function.
        row = co_await fetch;
    } catch (const OfflineException&) {
        // Being offline is not logged: the entry simply stays as it is until a later run.
        co_return PullResult::notStored;
    } catch (...) {
        BoardSyncContext::warn(pullLine("[Sync] pull fetch failed: ") + errorText());
        co_return PullResult::notStored;
    }
    // "null" only names the row in log lines. A row with no id key skips the id check and goes on
    // to its payload's board id. A row whose id is not text reads as "null" and is refused.
    const QString rowId = BoardSyncContext::textOf(row, "id").value_or(pullLine("null"));
    // Replaced by the payload board's id once it is known, so the warnings in the catch blocks
    // name that board.
    QString boardId = rowId;
    if (row.contains("id") && rowId != entryId) {
        BoardSyncContext::warn(pullLine("[Sync] pulled board refused: the row for ") + entryId +
                               pullLine(" is another board's"));
        co_return PullResult::refused;
    }
    try {
        const auto payload = row.find("payload");
        if (payload == row.end() || !payload->is_object()) {
            BoardSyncContext::warn(pullLine("[Sync] pull payload missing/invalid for ") + rowId);
            co_return PullResult::notStored;
        }
        const auto boardJson = payload->find("board");
        // A payload with no board object is dropped without a warning.
        if (boardJson == payload->end() || !boardJson->is_object()) co_return PullResult::notStored;
        const BoardEntity board = BoardEntity::fromJson(*boardJson);
        boardId = board.id;
        if (!BoardSyncContext::isSafeId(board.id)) {
            BoardSyncContext::warn(pullLine("[Sync] pulled board refused: its id is not a plain id"));
            co_return PullResult::refused;
        }
        // The board stored is the payload's: one that carries another id would land on another local board (a
        // local-only one, or one the entry's own checks never looked at).
        if (board.id != entryId) {
            BoardSyncContext::warn(pullLine("[Sync] pulled board refused: the row for ") + entryId +
                                   pullLine(" carries another board"));
            co_return PullResult::refused;
        }
        // The tiles stored are those the media step returns, not the ones read from the payload.
        std::vector<TileEntity> tiles = tilesOf(*payload, board.id);
        QCoro::Task<std::vector<TileEntity>> fetchingMedia = media_.pullMediaForTiles(std::move(tiles));
        tiles = co_await fetchingMedia;
        // reconcileEntry and pushPhase never set this option, so their pulls keep tile links as
        // they arrive.
        if (options.remapKeyboardSentinel)
            tiles = BoardSyncMedia::remapKeyboardSentinel(std::move(tiles), options.localKeyboardId);
        const SyncedBoardStamp stamp = stampFor(row, options, context_.now());
        // Ownership and kind checks happen in the repository; a mismatch arrives as one of the two
        // exceptions caught below.
        QCoro::Task<void> storing = context_.deps().boards.materializeSyncedBoard(board, std::move(tiles), stamp);
        co_await storing;
        co_return PullResult::stored;
    } catch (const BoardOfAnotherAccountException&) {
        BoardSyncContext::warn(pullLine("[Sync] board ") + boardId + pullLine(" belongs to another account; skipped"));
        co_return PullResult::refused;
    } catch (const BoardOfAnotherKindException&) {
        BoardSyncContext::warnHeldAsOtherKind(boardId);
        co_return PullResult::refused;
    } catch (...) {
        BoardSyncContext::warn(pullLine("[Sync] materialize failed for ") + rowId + pullLine(": ") + errorText());
    }
    co_return PullResult::notStored;
}

// A mirror is deleted only if it is absent from the manifest and was last synced at or before the
// start time. With a start of 10:00, one synced at 09:00 is purged, and one synced at 10:05 or
// never synced is kept.
QCoro::Task<> BoardSyncPull::purgeMirrorsAbsentFromManifest(QString accountId, Timestamp startTime,
                                                            QSet<QString> manifestIds, QString role,
                                                            std::optional<QString> counterpartUserId) {
    // The try covers the whole loop, so a failed purge stops the mirrors after it; the error is
    // only logged.
    try {
        QCoro::Task<BoardList> reading = context_.deps().boards.getMirrorsByRole(role, accountId, counterpartUserId);
        const BoardList mirrors = co_await reading;
        for (const BoardPtr& mirror : mirrors) {
            if (manifestIds.contains(mirror->id)) continue;
            // A mirror never synced, or stored during this run, is kept.
            if (!mirror->lastSyncedAt || *mirror->lastSyncedAt > startTime) continue;
            BoardSyncContext::log(pullLine("[Sync] purging stale ") + role + pullLine(" mirror ") + mirror->id +
                                  pullLine(" (absent from server manifest)"));
            QCoro::Task<void> purging = context_.deps().boardDao.purgeBoardHard(mirror->id);
            co_await purging;
        }
    } catch (...) {
        BoardSyncContext::warn(pullLine("[Sync] mirror absence purge (") + role + pullLine(") failed: ") + errorText());
    }
}

// Claiming comes before dropping unstamped mirrors. If the claim throws, the purge is skipped too.
QCoro::Task<> BoardSyncPull::claimLooseBoards(QString accountId) {
    try {
        QCoro::Task<qint64> claiming = context_.deps().boards.claimLooseBoards(accountId);
        const qint64 claimed = co_await claiming;
        if (claimed > 0)
            BoardSyncContext::log(pullLine("[Sync] claimed ") + QString::number(claimed) +
                                  pullLine(" loose board(s) for this account"));
        QCoro::Task<void> purging = context_.deps().boards.purgeUnstampedMirrors();
        co_await purging;
    } catch (...) {
        BoardSyncContext::warn(pullLine("[Sync] claimLooseBoards error: ") + errorText());
    }
}

// --- Full sync ------------------------------------------------------------------------------------------------

QCoro::Task<std::optional<SyncRunState>> BoardSyncPull::syncAccountBoards(QString userId) {
    // Loose boards are claimed and queued purges flushed before the manifest is read, so reconcile
    // sees the account's rows.
    QCoro::Task<> claiming = claimLooseBoards(userId);
    co_await claiming;
    QCoro::Task<> flushing = context_.flushPendingPurges();
    co_await flushing;
    QCoro::Task<bool> readingMode = context_.deviceLocalOnly();
    const bool deviceLocalOnly = co_await readingMode;

    // Maps controller user ids to e-mails. Rows missing either field are left out. Any failure
    // other than going offline leaves the map as filled so far and the sync goes on.
    QHash<QString, QString> controllerEmails;
    try {
        QCoro::Task<Json> listing = context_.deps().api.listControllers();
        const Json rows = co_await listing;
        for (const Json& controller : rows) {
            const std::optional<QString> email = BoardSyncContext::textOf(controller, "controller_email");
            const std::optional<QString> id = BoardSyncContext::textOf(controller, "controller_user_id");
            if (email && id) controllerEmails.insert(*id, *email);
        }
    } catch (const OfflineException&) {
        // Offline: the run reports idle and returns nothing, as the header's contract says.
        context_.reportStatus(SyncStatus::idle);
        co_return std::nullopt;
    } catch (...) {
        BoardSyncContext::warn(pullLine("[Sync] listControllers failed (non-fatal): ") + errorText());
    }

    // Taken before the manifest is fetched. The purge of absent mirrors compares last-sync times
    // against it.
    const Timestamp startTime = context_.now();
    Json manifest;
    try {
        QCoro::Task<Json> fetching = context_.deps().api.fetchSyncManifest();
        manifest = co_await fetching;
    } catch (const OfflineException&) {
        context_.reportStatus(SyncStatus::idle);
        co_return std::nullopt;
    } catch (...) {
        BoardSyncContext::warn(pullLine("[Sync] fetchSyncManifest failed: ") + errorText());
        context_.reportStatus(SyncStatus::error);
        co_return std::nullopt;
    }

    SyncRunState run;
    QSet<QString> manifestIds;
    for (const Json& entry : manifest) {
        const std::optional<QString> id = BoardSyncContext::textOf(entry, "id");
        if (!id) continue;
        // The id is recorded before the safety check, so a refused entry's local mirror is not
        // purged as absent.
        manifestIds.insert(*id);
        if (!BoardSyncContext::isSafeId(*id)) {
            BoardSyncContext::warn(pullLine("[Sync] manifest entry refused: its id is not a plain id"));
            run.fail();
            continue;
        }
        // Each entry's failure is caught on its own, so one bad entry counts as a failure without
        // stopping the others.
        try {
            QCoro::Task<> reconciling = reconcileEntry(entry, *id, userId, deviceLocalOnly, controllerEmails, run);
            co_await reconciling;
        } catch (...) {
            BoardSyncContext::warn(pullLine("[Sync] reconcile entry ") + *id + pullLine(" failed: ") + errorText());
            run.fail();
        }
    }

    // Only received mirrors are purged here, for any counterpart.
    QCoro::Task<> purging =
        purgeMirrorsAbsentFromManifest(userId, startTime, manifestIds, QString::fromLatin1("received"), std::nullopt);
    co_await purging;

    // The push runs after all pulls, so boards the manifest marked newer have been stored first.
    QCoro::Task<> pushing = pushPhase(userId, controllerEmails, run);
    co_await pushing;
    co_return run;
}

bool BoardSyncPull::unsentChangeOutlives(const BoardEntity& local, const Json& entry) {
    // The newer side wins, as for a live entry: an own board changed here after the backend deleted its copy (it was
    // switched back from local-only, say, and the program stopped before its push) is sent by this run's push phase
    // instead of being deleted by the older mark.
    if (local.remoteRole || local.syncMode != BoardSyncMode::synced) return false;
    // Unsent means never synced, or edited since the last sync.
    const bool unsent = !local.lastSyncedAt || local.updatedAt > *local.lastSyncedAt;
    if (!unsent) return false;
    const std::optional<Timestamp> deletedAt = BoardSyncContext::parseUtc(entry.value("deleted_at", Json()));
    // With the mark at 10:00, an edit at 10:30 and a last sync at 09:00, this is true and the
    // board is kept. A missing or unparsable deleted_at gives false.
    return deletedAt && local.updatedAt > *deletedAt;
}

QCoro::Task<> BoardSyncPull::reconcileEntry(Json entry, QString id, QString userId, bool deviceLocalOnly,
                                            QHash<QString, QString> controllerEmails, SyncRunState& run) {
    const std::optional<QString> author = BoardSyncContext::textOf(entry, "author_user_id");
    const std::optional<Timestamp> serverTime = BoardSyncContext::parseUtc(entry.value("client_updated_at", Json()));
    const bool deleted = BoardSyncContext::isDeletedEntry(entry);
    QCoro::Task<BoardPtr> reading = context_.deps().boards.getBoardByIdAnyState(id);
    const BoardPtr local = co_await reading;

    // Local-only boards are never touched by the full sync.
    if (local && local->syncMode == BoardSyncMode::localOnly) co_return;
    // In device local-only mode, only existing own boards are reconciled; new entries and mirrors
    // are left alone.
    if (deviceLocalOnly && (!local || local->remoteRole)) co_return;
    // A local row of another account or kind is reported and counted as a failure, not changed.
    if (local && !accountSyncMayTouch(*local, author, userId)) {
        BoardSyncContext::warnNotTouched(*local, userId);
        run.fail();
        co_return;
    }

    // An entry with an author is a received board; one without is the account's own.
    const std::optional<QString> expectedRole =
        author ? std::optional<QString>(QString::fromLatin1("received")) : std::nullopt;
    // Only mirrors are restamped, when their role or account differs. A received mirror listed
    // without an author becomes an own board of this account, with no counterpart or e-mail.
    if (local && local->remoteRole && (local->remoteRole != expectedRole || local->accountUserId != userId)) {
        MirrorStamp stamp;
        stamp.remoteRole = expectedRole;
        stamp.counterpartUserId = author;
        stamp.counterpartEmail =
            author ? emailOf(controllerEmails, author, local->remoteCounterpartEmail) : std::nullopt;
        stamp.accountUserId = userId;
        QCoro::Task<qint64> restamping = context_.deps().boardDao.restampMirror(id, stamp);
        co_await restamping;
    }

    if (deleted) {
        // A row already deleted locally is left as is; an own board edited after the mark is kept
        // for the push phase.
        if (local && !local->deletedAt && unsentChangeOutlives(*local, entry)) co_return;
        if (local && !local->deletedAt) {
            SyncedBoardKind kind;
            // Own boards pass an empty kind; entries with an author name the received kind and
            // author.
            if (author) kind = {.remoteRole = expectedRole, .counterpartUserId = author};
            QCoro::Task<bool> tombstoning = context_.deps().boards.applyServerTombstoneTo(id, context_.now(), kind);
            if (co_await tombstoning) {
                ++run.report.tombstoned;
            } else {
                // The row became another kind of board since it was read.
                BoardSyncContext::warnHeldAsOtherKind(id);
                run.fail();
            }
        }
        co_return;
    }
    // No pull when the context judges the local row current against the entry's server time.
    if (BoardSyncContext::localIsCurrent(local, serverTime)) co_return;

    // No role is set, so stampFor chooses between the own and received cases by the author alone.
    PullOptions options;
    options.authorUserId = author;
    options.controllerEmails = controllerEmails;
    options.existingEmail = local ? local->remoteCounterpartEmail : std::nullopt;
    QCoro::Task<Json> fetch = context_.deps().api.fetchSyncBoard(id);
    QCoro::Task<PullResult> pulling = pullBoard(id, std::move(fetch), options);
    const PullResult result = co_await pulling;
    // notStored counts neither as pulled nor as failed.
    if (result == PullResult::stored) ++run.report.pulled;
    if (result == PullResult::refused) run.fail();
}

// Sends the account's dirty boards to its own endpoint and adds the push counts to the run. It
// then re-pulls each board the backend reported as newer.
QCoro::Task<> BoardSyncPull::pushPhase(QString userId, QHash<QString, QString> controllerEmails, SyncRunState& run) {
    try {
        QCoro::Task<BoardList> reading = context_.deps().boards.getDirtySyncableBoards(userId);
        BoardList dirty = co_await reading;
        QCoro::Task<PushOutcome> pushing = push_.pushBoards(std::move(dirty), std::nullopt, std::nullopt);
        const PushOutcome outcome = co_await pushing;
        run.report.pushed += outcome.pushed;
        run.report.failed += outcome.failed;
        if (outcome.failed > 0) run.error = true;
        for (const QString& id : outcome.serverNewer) {
            try {
                // Only the e-mails are set: with no role and no author, the re-pulled board is
                // stamped as own with no counterpart.
                PullOptions options;
                options.controllerEmails = controllerEmails;
                QCoro::Task<Json> fetch = context_.deps().api.fetchSyncBoard(id);
                QCoro::Task<PullResult> pulling = pullBoard(id, std::move(fetch), options);
                const PullResult result = co_await pulling;
                if (result == PullResult::stored) ++run.report.pulled;
                if (result == PullResult::refused) run.fail();
            } catch (...) {
                // A failed re-pull is only logged; a refused one counts as a failure through
                // run.fail().
                BoardSyncContext::warn(pullLine("[Sync] server_newer re-pull ") + id + pullLine(" failed: ") +
                                       errorText());
            }
        }
    } catch (const OfflineException&) {
        // The boards stay dirty and go with the next run.
    } catch (...) {
        BoardSyncContext::warn(pullLine("[Sync] push phase failed: ") + errorText());
        // Any failure other than going offline marks the run as failed without adding to the
        // failed count.
        run.error = true;
    }
}

}  // namespace tovaka
