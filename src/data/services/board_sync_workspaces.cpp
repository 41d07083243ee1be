/*
 * Reconciles three board sets with the backend: the device-wide built-in boards of a language, one
 * patient's managed workspace, and copies of own boards sent to patients. Both syncs fetch a
 * manifest and reconcile each entry by id against the local board in any state, counting results
 * in a SyncRunState. They then purge local boards the manifest no longer lists. The workspace sync
 * also pushes its dirty boards and re-pulls those the server holds newer. Exceptions from an entry
 * are caught and counted, so one bad entry does not stop the rest; an offline manifest fetch ends
 * the run with the empty report.
 */
#include "data/services/board_sync_workspaces.h"

#include <algorithm>

#include "core/util/describe_error.h"
#include "data/database/daos/board_dao.h"
#include "data/services/api_exception.h"
#include "data/services/auth_service.h"
#include "data/services/board_sync_pull.h"
#include "data/services/board_sync_push.h"
#include "data/services/tovaka_api_client.h"
#include "domain/repositories/board_repository.h"

namespace tovaka {

namespace {

using Json = BoardSyncContext::Json;

QString line(const char* text) { return QString::fromUtf8(text); }

QString workspaceError() { return describeError(std::current_exception()); }

// Only a JSON boolean true counts; a missing key, a string "true" or the number 1 all give false.
bool isTrue(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

BoardSyncWorkspaces::BoardSyncWorkspaces(BoardSyncContext& context, BoardSyncPull& pull, BoardSyncPush& push)
    : context_(context), pull_(pull), push_(push) {}

// --- Built-in boards ------------------------------------------------------------------------------------------

QCoro::Task<SyncReport> BoardSyncWorkspaces::syncBuiltinBoards() {
    // Read once before any await, so every entry of this run is judged against the same account
    // even if the session changes meanwhile.
    const std::optional<QString> userId = context_.sessionUserId();
    Json manifest;
    try {
        // Used when no language reader was supplied.
        QString language = QString::fromLatin1("he");
        if (context_.deps().readBuiltinLanguage) {
            QCoro::Task<QString> reading = context_.deps().readBuiltinLanguage();
            language = co_await reading;
        }
        QCoro::Task<Json> fetching = context_.deps().api.fetchBuiltinManifest(language);
        manifest = co_await fetching;
    } catch (const OfflineException&) {
        co_return SyncReport{};
    } catch (...) {
        BoardSyncContext::warn(line("[Sync] fetchBuiltinManifest failed: ") + workspaceError());
        // Any other fetch error counts as one failure and stops before the purges, so nothing
        // local is removed on a failed answer.
        co_return SyncReport{.failed = 1};
    }
    // Resolved once and shared by every entry's pull.
    QCoro::Task<std::optional<QString>> resolving = context_.resolveLocalKeyboardId();
    const std::optional<QString> keyboardId = co_await resolving;

    SyncRunState run;
    bool sawLive = false;
    QSet<QString> manifestIds;
    // An entry without a string id is skipped and not added to manifestIds. An unsafe id is added
    // before it is refused, so the purge below keeps a local mirror of that id.
    for (const Json& entry : manifest) {
        const std::optional<QString> id = BoardSyncContext::textOf(entry, "id");
        if (!id) continue;
        manifestIds.insert(*id);
        if (!BoardSyncContext::isSafeId(*id)) {
            BoardSyncContext::warn(line("[Sync] built-in entry refused: its id is not a plain id"));
            run.fail();
            continue;
        }
        try {
            QCoro::Task<> reconciling = reconcileBuiltinEntry(entry, *id, userId, keyboardId, run, sawLive);
            co_await reconciling;
        } catch (...) {
            BoardSyncContext::warn(line("[Sync] builtin reconcile ") + *id + line(" failed: ") + workspaceError());
            run.fail();
        }
    }

    // Built-in mirrors are device-wide: whatever the manifest no longer lists goes, whenever it was synced.
    try {
        QCoro::Task<BoardList> reading = context_.deps().boards.getBuiltinMirrors();
        const BoardList mirrors = co_await reading;
        for (const BoardPtr& mirror : mirrors) {
            if (manifestIds.contains(mirror->id)) continue;
            BoardSyncContext::log(line("[Sync] purging built-in mirror ") + mirror->id +
                                  line(" (absent from manifest)"));
            QCoro::Task<void> purging = context_.deps().boardDao.purgeBoardHard(mirror->id);
            co_await purging;
        }
    } catch (...) {
        BoardSyncContext::warn(line("[Sync] built-in mirror absence purge failed: ") + workspaceError());
        run.error = true;
    }

    // A failed or empty answer never removes the legacy pack boards.
    if (sawLive && !run.error) {
        try {
            QCoro::Task<void> purging = context_.deps().boards.purgeLegacyPackBoards();
            co_await purging;
        } catch (...) {
            // Only logged: the report and its error state are unchanged.
            BoardSyncContext::warn(line("[Sync] purgeLegacyPackBoards failed: ") + workspaceError());
        }
    }
    BoardSyncContext::log(line("[Sync] syncBuiltinBoards -> ") + run.report.toString());
    co_return run.report;
}

QCoro::Task<> BoardSyncWorkspaces::reconcileBuiltinEntry(Json entry, QString id, std::optional<QString> userId,
                                                         std::optional<QString> keyboardId, SyncRunState& run,
                                                         bool& sawLive) {
    // The owner falls back to author_user_id when owner_user_id is missing.
    const std::optional<Timestamp> serverTime = BoardSyncContext::parseUtc(entry.value("client_updated_at", Json()));
    const bool deleted = BoardSyncContext::isDeletedEntry(entry);
    std::optional<QString> owner = BoardSyncContext::textOf(entry, "owner_user_id");
    if (!owner) owner = BoardSyncContext::textOf(entry, "author_user_id");

    QCoro::Task<BoardPtr> reading = context_.deps().boards.getBoardByIdAnyState(id);
    const BoardPtr local = co_await reading;
    // Set before the role checks below, so an entry that is refused or skipped still counts as a
    // live answer.
    if (!deleted) sawLive = true;

    if (local && local->remoteRole != QLatin1String("builtin")) {
        // The signed-in account's own workspace copy of a built-in board is left alone, and so is any other
        // board of the id: built-in boards never take an own board, a received one or another account's copy.
        const bool ownWorkspaceCopy =
            local->remoteRole == QLatin1String("managed") && userId && local->accountUserId == userId;
        // A deleted entry for a board held under another role is ignored without failure; a live
        // one counts as a refused entry.
        if (ownWorkspaceCopy || deleted) co_return;
        BoardSyncContext::warnNotTouched(*local, userId);
        run.fail();
        co_return;
    }
    // A tombstone hard-purges the local built-in copy and counts it only if one existed; an absent
    // board counts nothing.
    if (deleted) {
        if (local) {
            QCoro::Task<void> purging = context_.deps().boardDao.purgeBoardHard(id);
            co_await purging;
            ++run.report.tombstoned;
        }
        co_return;
    }
    if (BoardSyncContext::localIsCurrent(local, serverTime)) co_return;

    PullOptions options;
    options.role = QString::fromLatin1("builtin");
    options.counterpartUserId = owner;
    options.deviceWide = true;
    options.remapKeyboardSentinel = true;
    options.localKeyboardId = keyboardId;
    QCoro::Task<Json> fetch = context_.deps().api.fetchBuiltinBoard(id);
    QCoro::Task<PullResult> pulling = pull_.pullBoard(id, std::move(fetch), options);
    const PullResult result = co_await pulling;
    // Other pull results count nothing.
    if (result == PullResult::stored) ++run.report.pulled;
    if (result == PullResult::refused) run.fail();
}

// --- Patient workspace ----------------------------------------------------------------------------------------

QCoro::Task<SyncReport> BoardSyncWorkspaces::syncWorkspace(QString recipientId) {
    // Signed out or local-only device: the empty report, without any status report.
    if (!context_.deps().auth.session()) co_return SyncReport{};
    QCoro::Task<bool> readingMode = context_.deviceLocalOnly();
    const bool deviceLocalOnly = co_await readingMode;
    if (deviceLocalOnly) co_return SyncReport{};
    const std::optional<QString> sessionUser = context_.sessionUserId();
    if (!sessionUser) {
        BoardSyncContext::log(line("[Sync] workspace skipped: session has no userId yet"));
        co_return SyncReport{};
    }
    const QString userId = *sessionUser;

    // From here the offline and manifest-failure exits report idle or error, so the status does
    // not stay at syncing.
    context_.reportStatus(SyncStatus::syncing);
    QCoro::Task<> claiming = pull_.claimLooseBoards(userId);
    co_await claiming;

    bool isBuiltinWorkspace = false;
    std::optional<QString> email;
    try {
        QCoro::Task<Json> listing = context_.deps().api.listPatients();
        const Json rows = co_await listing;
        // Every built-in recipient id seen is cached, not just this one; the requested recipient's
        // email is taken from its own row.
        for (const Json& row : rows) {
            const std::optional<QString> rid = BoardSyncContext::textOf(row, "recipient_id");
            if (!rid) continue;
            if (isTrue(row, "is_builtin")) {
                context_.cacheBuiltinRecipientId(*rid);
                if (*rid == recipientId) isBuiltinWorkspace = true;
            }
            if (*rid == recipientId) email = BoardSyncContext::textOf(row, "recipient_email");
        }
    } catch (const OfflineException&) {
        context_.reportStatus(SyncStatus::idle);
        co_return SyncReport{};
    } catch (...) {
        // Other listing errors are only logged: the run goes on without an email and relies on the
        // cached built-in recipient id.
        BoardSyncContext::warn(line("[Sync] listPatients failed (non-fatal): ") + workspaceError());
    }
    // Falls back to the cached id, for example when the listing failed or did not mark the row.
    if (!isBuiltinWorkspace) isBuiltinWorkspace = context_.loadBuiltinRecipientId() == recipientId;
    std::optional<QString> keyboardId;
    if (isBuiltinWorkspace) {
        QCoro::Task<std::optional<QString>> resolving = context_.resolveLocalKeyboardId();
        keyboardId = co_await resolving;
    }

    const Timestamp startTime = context_.now();
    Json manifest;
    try {
        QCoro::Task<Json> fetching = context_.deps().api.fetchPatientManifest(recipientId);
        manifest = co_await fetching;
    } catch (const OfflineException&) {
        context_.reportStatus(SyncStatus::idle);
        co_return SyncReport{};
    } catch (...) {
        BoardSyncContext::warn(line("[Sync] fetchPatientManifest failed: ") + workspaceError());
        context_.reportStatus(SyncStatus::error);
        co_return SyncReport{};
    }

    SyncRunState run;
    QSet<QString> manifestIds;
    // Same entry rules as the built-in loop: unsafe ids stay in manifestIds, so their local copies
    // survive the purge.
    for (const Json& entry : manifest) {
        const std::optional<QString> id = BoardSyncContext::textOf(entry, "id");
        if (!id) continue;
        manifestIds.insert(*id);
        if (!BoardSyncContext::isSafeId(*id)) {
            BoardSyncContext::warn(line("[Sync] workspace entry refused: its id is not a plain id"));
            run.fail();
            continue;
        }
        try {
            QCoro::Task<> reconciling =
                reconcileWorkspaceEntry(entry, *id, userId, recipientId, email, isBuiltinWorkspace, keyboardId, run);
            co_await reconciling;
        } catch (...) {
            BoardSyncContext::warn(line("[Sync] workspace reconcile ") + *id + line(" failed: ") + workspaceError());
            run.fail();
        }
    }

    // Runs after every entry is reconciled, with the managed role and this recipient.
    QCoro::Task<> purging = pull_.purgeMirrorsAbsentFromManifest(userId, startTime, manifestIds,
                                                                 QString::fromLatin1("managed"), recipientId);
    co_await purging;

    QCoro::Task<> pushing = pushWorkspace(userId, recipientId, email, isBuiltinWorkspace, keyboardId, run);
    co_await pushing;

    // A failed entry, push or re-pull must not read as success.
    context_.reportStatus(run.error ? SyncStatus::error : SyncStatus::idle);
    BoardSyncContext::log(line("[Sync] syncWorkspace(") + recipientId + line(") -> ") + run.report.toString());
    co_return run.report;
}

QCoro::Task<> BoardSyncWorkspaces::reconcileWorkspaceEntry(Json entry, QString id, QString userId, QString recipientId,
                                                           std::optional<QString> email, bool isBuiltinWorkspace,
                                                           std::optional<QString> keyboardId, SyncRunState& run) {
    const std::optional<Timestamp> serverTime = BoardSyncContext::parseUtc(entry.value("client_updated_at", Json()));
    const bool deleted = BoardSyncContext::isDeletedEntry(entry);
    QCoro::Task<BoardPtr> reading = context_.deps().boards.getBoardByIdAnyState(id);
    const BoardPtr local = co_await reading;
    // The listing's email wins; otherwise the email already stored on the local board.
    const std::optional<QString> knownEmail = email ? email : (local ? local->remoteCounterpartEmail : std::nullopt);

    // A patient chooses the ids of the patient's boards: one may be the id of a board this device holds for
    // something else (an own board, another patient's copy, a built-in board). Only this patient's copy is touched.
    const SyncedBoardKind kind{.remoteRole = QString::fromLatin1("managed"), .counterpartUserId = recipientId};
    if (local && !syncMayTouch(*local, kind, userId)) {
        BoardSyncContext::warnNotTouched(*local, userId);
        run.fail();
        co_return;
    }
    // A board that syncMayTouch allowed but whose role is not managed, or that belongs to another
    // account, is re-stamped as this account's managed copy of this recipient. A board with no
    // role is left as it is.
    if (local && local->remoteRole &&
        (local->remoteRole != QLatin1String("managed") || local->accountUserId != userId)) {
        MirrorStamp stamp;
        stamp.remoteRole = QString::fromLatin1("managed");
        stamp.counterpartUserId = recipientId;
        stamp.counterpartEmail = knownEmail;
        stamp.accountUserId = userId;
        QCoro::Task<qint64> restamping = context_.deps().boardDao.restampMirror(id, stamp);
        co_await restamping;
    }
    if (deleted) {
        // Only a board not already deleted is tombstoned; a false result means the store held the
        // id as another kind, which counts as a failure.
        if (local && !local->deletedAt) {
            QCoro::Task<bool> tombstoning = context_.deps().boards.applyServerTombstoneTo(id, context_.now(), kind);
            if (co_await tombstoning) {
                ++run.report.tombstoned;
            } else {
                BoardSyncContext::warnHeldAsOtherKind(id);
                run.fail();
            }
        }
        co_return;
    }
    if (BoardSyncContext::localIsCurrent(local, serverTime)) co_return;

    PullOptions options;
    options.role = QString::fromLatin1("managed");
    options.counterpartUserId = recipientId;
    options.counterpartEmail = knownEmail;
    // The keyboard sentinel is remapped only in the built-in recipient's workspace.
    options.remapKeyboardSentinel = isBuiltinWorkspace;
    options.localKeyboardId = keyboardId;
    QCoro::Task<Json> fetch = context_.deps().api.fetchPatientBoard(recipientId, id);
    QCoro::Task<PullResult> pulling = pull_.pullBoard(id, std::move(fetch), options);
    const PullResult result = co_await pulling;
    if (result == PullResult::stored) ++run.report.pulled;
    if (result == PullResult::refused) run.fail();
}

QCoro::Task<> BoardSyncWorkspaces::pushWorkspace(QString userId, QString recipientId, std::optional<QString> email,
                                                 bool isBuiltinWorkspace, std::optional<QString> keyboardId,
                                                 SyncRunState& run) {
    try {
        QCoro::Task<BoardList> reading = context_.deps().boards.getDirtyManagedBoards(recipientId, userId);
        BoardList dirty = co_await reading;
        // No sentinel is passed outside the built-in workspace.
        const std::optional<QString> sentinelFor = isBuiltinWorkspace ? keyboardId : std::nullopt;
        QCoro::Task<PushOutcome> pushing = push_.pushBoards(std::move(dirty), recipientId, sentinelFor);
        const PushOutcome outcome = co_await pushing;
        run.report.pushed += outcome.pushed;
        run.report.failed += outcome.failed;
        if (outcome.failed > 0) run.error = true;
        // Re-pulls each board the server reported as newer. Stored counts as pulled; refused
        // counts as failed and sets the error; any other result sets only the error.
        for (const QString& id : outcome.serverNewer) {
            try {
                PullOptions options;
                options.role = QString::fromLatin1("managed");
                options.counterpartUserId = recipientId;
                options.counterpartEmail = email;
                options.remapKeyboardSentinel = isBuiltinWorkspace;
                options.localKeyboardId = keyboardId;
                QCoro::Task<Json> fetch = context_.deps().api.fetchPatientBoard(recipientId, id);
                QCoro::Task<PullResult> pulling = pull_.pullBoard(id, std::move(fetch), options);
                const PullResult result = co_await pulling;
                if (result == PullResult::stored) {
                    ++run.report.pulled;
                } else {
                    // The server's newer copy is still not here: the workspace is not in step.
                    if (result == PullResult::refused) ++run.report.failed;
                    run.error = true;
                }
            } catch (...) {
                BoardSyncContext::warn(line("[Sync] workspace server_newer re-pull ") + id + line(" failed: ") +
                                       workspaceError());
                run.error = true;
            }
        }
    } catch (const OfflineException&) {
        // Offline is not a failure of the workspace: its boards stay dirty for the next run.
    } catch (...) {
        BoardSyncContext::warn(line("[Sync] workspace push failed: ") + workspaceError());
        run.error = true;
    }
}

// --- Propagation ----------------------------------------------------------------------------------------------

QCoro::Task<PropagationOutcome> BoardSyncWorkspaces::propagateBoards(QStringList boardIds,
                                                                     std::function<void(int, int)> onProgress,
                                                                     QList<PropagationPatient> patients) {
    // Runs outside any try, so a refusal reaches the caller before any push or copy.
    if (context_.deps().localOnly.ensureCloudAllowed) {
        QCoro::Task<> checking = context_.deps().localOnly.ensureCloudAllowed(boardIds);
        co_await checking;
    }
    // Errors are logged inside, so propagation goes on with whatever the backend already holds.
    QCoro::Task<> syncing = ensureOwnBoardsSynced(boardIds);
    co_await syncing;

    PropagationOutcome outcome;
    outcome.patients = static_cast<int>(patients.size());
    int done = 0;
    for (const PropagationPatient& patient : patients) {
        try {
            QCoro::Task<Json> copying = context_.deps().api.copyBoardsToPatient(patient.id, boardIds);
            const Json rows = co_await copying;
            bool anyCopied = false;
            for (const Json& row : rows) {
                // Only rows with status "copied" count toward success or carry dangling tiles.
                if (BoardSyncContext::textOf(row, "status") != QLatin1String("copied")) continue;
                anyCopied = true;
                const auto source = row.find("source_id");
                const auto dangling = row.find("dangling_nav_tiles");
                // A row needs a string source_id and a non-empty dangling_nav_tiles array to add
                // anything.
                if (source == row.end() || !source->is_string() || dangling == row.end() || !dangling->is_array() ||
                    dangling->empty())
                    continue;
                const QString sourceId = QString::fromStdString(source->get<std::string>());
                // Linear lookup keeps first-seen order over all patients. Example: patient A gives
                // b1 ["Home"] and patient B gives b1 ["Home", "Food"]; the result is one entry, b1
                // ["Home", "Food"].
                auto entry = std::find_if(outcome.danglingNavTiles.begin(), outcome.danglingNavTiles.end(),
                                          [&sourceId](const auto& e) { return e.first == sourceId; });
                if (entry == outcome.danglingNavTiles.end()) {
                    outcome.danglingNavTiles.append({sourceId, {}});
                    entry = outcome.danglingNavTiles.end() - 1;
                }
                for (const Json& tile : *dangling) {
                    if (!tile.is_string()) continue;
                    const QString label = QString::fromStdString(tile.get<std::string>());
                    if (!entry->second.contains(label)) entry->second.append(label);
                }
            }
            // With no board ids, a patient never counts as failed; otherwise a patient without any
            // "copied" row does.
            if (!anyCopied && !boardIds.isEmpty()) ++outcome.failed;
        } catch (...) {
            BoardSyncContext::warn(line("[Sync] copyBoardsToPatient -> ") + patient.id + line(" failed: ") +
                                   workspaceError());
            ++outcome.failed;
        }
        ++done;
        // Called after every patient, failed ones included; with three patients it receives (1,
        // 3), (2, 3) and (3, 3).
        if (onProgress) onProgress(done, outcome.patients);
    }
    co_return outcome;
}

QCoro::Task<> BoardSyncWorkspaces::ensureOwnBoardsSynced(QStringList boardIds) {
    try {
        BoardList unsynced;
        for (const QString& id : boardIds) {
            QCoro::Task<BoardPtr> reading = context_.deps().boards.getBoardByIdAnyState(id);
            const BoardPtr board = co_await reading;
            // Missing boards, boards with any remote role and deleted boards are not pushed here.
            if (!board || board->remoteRole || board->deletedAt) continue;
            // Never synced, or changed since its last sync.
            if (!board->lastSyncedAt || *board->lastSyncedAt < board->updatedAt) unsynced.push_back(board);
        }
        if (unsynced.empty()) co_return;
        // The backend copies what it holds: it must hold the current version first.
        QCoro::Task<PushOutcome> pushing = push_.pushBoards(std::move(unsynced), std::nullopt, std::nullopt);
        co_await pushing;
    } catch (...) {
        BoardSyncContext::warn(line("[Sync] _ensureOwnBoardsSynced failed: ") + workspaceError());
    }
}

}  // namespace tovaka
