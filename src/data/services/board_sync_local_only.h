#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/util/alive_flag.h"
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
//
// The queue is kept in the boards table itself: a local-only board that still has a last sync is waiting for its
// cloud copy to go, and a confirmed purge clears that last sync. So the modes and the queue change together in
// the one transaction that switches the boards, and a stop at any moment leaves the boards and the queue as they
// were before the switch or as they are after it; a board switched back to sync leaves the queue by that write.
class LocalOnlySync {
public:
    // Every collaborator must outlive the object. `readDeviceLocalOnly` gives the settings' device flag. The
    // queue that earlier versions kept in the preferences is dropped: the boards table holds the same ids.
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
    // it is pushed (debounced). A failed write throws and changes nothing.
    //
    // Switching again finishes what an earlier switch left undone: to local-only, the queue is flushed whenever
    // it holds boards, even when none of the boards changed now; to synced, a live board that is already synced
    // but has no cloud copy (its copy was purged, or it never went up) is pushed too.
    QCoro::Task<> setBoardSyncMode(QString boardId, BoardSyncMode mode);
    // The same for every live own syncable board of the signed-in account or of no account (signed out: only
    // boards of no account), all switched in one transaction.
    QCoro::Task<> setAllOwnBoardsSyncMode(BoardSyncMode mode);

    // The queued ids of the signed-in account's scope (every account's while signed out), sorted; empty when
    // none.
    QCoro::Task<QStringList> pendingServerPurges();

    // The device flag; false when it cannot be read.
    QCoro::Task<bool> deviceLocalOnly();

    // Sends one purge item per queued id of the signed-in account's scope (nothing while signed out or with an
    // empty queue). The queue is read from the database right before the request, so a board switched back to
    // sync is never purged. Only an answer "deleted" removes an id; every other answer and a failed request leave
    // it queued for the next full sync. Never throws.
    QCoro::Task<> flushPendingPurges();

private:
    // `boards` are the own syncable boards to switch, as read before the switch.
    QCoro::Task<> setModes(std::vector<std::shared_ptr<const BoardEntity>> boards, BoardSyncMode mode);
    std::optional<QString> sessionUserId() const;

    LocalOnlySyncHost host_;
    TovakaApiClient& api_;
    BoardRepository& boards_;
    std::function<QCoro::Task<bool>()> readDeviceLocalOnly_;
    const Clock& clock_;
    // In memory only: the number of the switch to local-only that last queued each board in this run. A reply
    // that comes back after the board was queued again (it may have been pushed anew meanwhile) confirms
    // nothing for it.
    QHash<QString, quint64> queuedBy_;
    quint64 switches_ = 0;
    AliveFlag alive_;
};

}  // namespace tovaka
