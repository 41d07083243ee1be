#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

#include "data/services/pending_purge_queue.h"
#include "domain/entities/board_entity.h"

namespace tovaka {

class BoardRepository;
class Clock;
class Preferences;
class TovakaApiClient;

// Cloud use was refused: the whole device is local-only (`device` true), or one of the named boards is.
class LocalOnlyException : public std::runtime_error {
public:
    explicit LocalOnlyException(bool device);

    bool device() const { return device_; }
    // "LocalOnlyException(device: true)" or "LocalOnlyException(device: false)"
    QString toString() const { return QString::fromStdString(what()); }

private:
    bool device_;
};

// A board whose sync mode the user may change: an own board (no remote role), not locked, not a legacy pack board.
bool isOwnSyncableBoard(const BoardEntity& board);

// What LocalOnlySync needs of the board sync service, filled by the wiring. Empty members do nothing.
struct LocalOnlySyncHost {
    // Stops the board's debounced push and releases its waiting caller.
    std::function<void(const QString& boardId)> cancelPendingPush{};
    // The debounced push of one board; the task is not awaited.
    std::function<QCoro::Task<>(QString boardId)> pushBoard{};
    // Forgets the uploaded media ids, so the next push uploads every file under a new id.
    std::function<void()> resetMediaIdMap{};
    // The signed-in account's user id; nothing while signed out or before the id is known.
    std::function<std::optional<QString>()> sessionUserId{};
};

// The local-only mode of board sync. A local-only board is never sent to the backend, and its cloud copy, when it
// had one, is removed through a queue of server purges that outlives restarts; a local-only device refuses the
// cloud actions that would share its boards. Runs on the UI thread; lives as long as the program.
class LocalOnlySync {
public:
    // Every collaborator must outlive the object. `readDeviceLocalOnly` gives the settings' device flag.
    LocalOnlySync(LocalOnlySyncHost host, TovakaApiClient& api, BoardRepository& boards, Preferences& preferences,
                  std::function<QCoro::Task<bool>()> readDeviceLocalOnly, const Clock& clock);
    LocalOnlySync(const LocalOnlySync&) = delete;
    LocalOnlySync& operator=(const LocalOnlySync&) = delete;

    // Completes when the cloud may be used for these boards; throws LocalOnlyException (device true) on a
    // local-only device, else (device false) at the first existing board, deleted or not, that is local-only.
    QCoro::Task<> ensureCloudAllowed(QStringList boardIds);

    // Switches one own syncable board to the mode (others, and boards already in it, are left alone). To
    // local-only: its pending push stops and, when it was ever synced, its cloud copy is queued for removal and a
    // flush follows. To synced: its id leaves the queue, the media ids are forgotten and, unless it is deleted,
    // it is pushed (debounced).
    QCoro::Task<> setBoardSyncMode(QString boardId, BoardSyncMode mode);
    // The same for every live own syncable board of the signed-in account or of no account (signed out: only
    // boards of no account).
    QCoro::Task<> setAllOwnBoardsSyncMode(BoardSyncMode mode);

    // The queued ids (empty when none).
    QStringList pendingServerPurges() const { return purges_.ids(); }

    // The device flag; false when it cannot be read.
    QCoro::Task<bool> deviceLocalOnly();

    // Sends one purge item per queued id (nothing while signed out or with an empty queue). Only an answer
    // "deleted" removes an id; every other answer and a failed request leave it queued for the next full sync.
    // Never throws.
    QCoro::Task<> flushPendingPurges();

private:
    QCoro::Task<> setModes(QStringList boardIds, BoardSyncMode mode);
    std::optional<QString> sessionUserId() const;

    LocalOnlySyncHost host_;
    TovakaApiClient& api_;
    BoardRepository& boards_;
    std::function<QCoro::Task<bool>()> readDeviceLocalOnly_;
    const Clock& clock_;
    PendingPurgeQueue purges_;
};

}  // namespace tovaka
