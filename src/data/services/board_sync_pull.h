#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

#include "data/services/board_sync_context.h"

namespace tovaka {

class BoardSyncMedia;
class BoardSyncPush;

// How a pull ended. `refused` is a failure of the entry (an unusable id, a board of another account);
// `notStored` is not (offline, a row without a board, a failure already logged).
enum class PullResult { stored, notStored, refused };

// The named options of a pull.
struct PullOptions {
    std::optional<QString> role{};
    std::optional<QString> authorUserId{};
    QHash<QString, QString> controllerEmails{};  // controller user id → e-mail
    std::optional<QString> existingEmail{};
    std::optional<QString> counterpartEmail{};
    std::optional<QString> counterpartUserId{};
    bool deviceWide = false;
    bool remapKeyboardSentinel = false;
    std::optional<QString> localKeyboardId{};
};

// A run's report with the flag that decides its final status.
struct SyncRunState {
    SyncReport report;
    bool error = false;

    void fail() {
        ++report.failed;
        error = true;
    }
};

// Stores boards fetched from the backend, and the full sync of the account's own and received boards up to its
// built-in step. Internal to board sync.
class BoardSyncPull {
public:
    using Json = BoardSyncContext::Json;

    BoardSyncPull(BoardSyncContext& context, BoardSyncMedia& media, BoardSyncPush& push);

    // Awaits the fetch (one board row) and stores the board with its tiles and media. The row must be the board
    // `entryId` names (its own id and its payload's board), and the local row of that id of the options' kind.
    QCoro::Task<PullResult> pullBoard(QString entryId, QCoro::Task<Json> fetch, PullOptions options);
    // Hard-deletes the account's mirrors of the role that the manifest no longer lists and that were last synced
    // at or before the run's start. Never fails.
    QCoro::Task<> purgeMirrorsAbsentFromManifest(QString accountId, Timestamp startTime, QSet<QString> manifestIds,
                                                 QString role, std::optional<QString> counterpartUserId);
    // Gives account-less own boards to the account and drops unstamped mirrors. Never fails.
    QCoro::Task<> claimLooseBoards(QString accountId);

    // Steps of the full sync from claiming loose boards to the push phase. Nothing when the run ended early
    // (its status already reported).
    QCoro::Task<std::optional<SyncRunState>> syncAccountBoards(QString userId);

private:
    // An own board changed here, not yet sent, and changed after the backend's deletion mark of its copy.
    static bool unsentChangeOutlives(const BoardEntity& local, const Json& entry);
    QCoro::Task<> reconcileEntry(Json entry, QString id, QString userId, bool deviceLocalOnly,
                                 QHash<QString, QString> controllerEmails, SyncRunState& run);
    QCoro::Task<> pushPhase(QString userId, QHash<QString, QString> controllerEmails, SyncRunState& run);

    BoardSyncContext& context_;
    BoardSyncMedia& media_;
    BoardSyncPush& push_;
};

}  // namespace tovaka
