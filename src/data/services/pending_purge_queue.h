#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace tovaka {

class Preferences;

// The ids of boards switched to local-only whose cloud copy the backend has not yet confirmed removed, kept in
// the preferences under "sync_pending_local_only_purges" so that they outlive restarts.
//
// Every change is one read-modify-write of the stored list done at once, with nothing awaited in between, so
// changes apply in call order to the latest stored value and overlapping callers never write back a stale view.
// A flush takes a snapshot before it sends and afterwards removes only the ids that its reply confirmed and that
// were not queued again in the meantime (a board switched back and forth while the request was out).
class PendingPurgeQueue {
public:
    static constexpr const char* kKey = "sync_pending_local_only_purges";

    // What a flush sent: each id with the number of the add that last queued it.
    struct Snapshot {
        QStringList ids;
        QHash<QString, quint64> addedBy;
    };

    // The preferences must outlive the queue.
    explicit PendingPurgeQueue(Preferences& preferences);

    // The stored ids, sorted (the stored list is a set; its order means nothing).
    QStringList ids() const;
    bool isEmpty() const { return ids().isEmpty(); }

    void add(const QStringList& ids);
    void remove(const QStringList& ids);

    Snapshot snapshot() const;
    // Removes those of `confirmed` that the snapshot held and that no add has queued again since.
    void removeConfirmed(const Snapshot& sent, const QStringList& confirmed);

private:
    void write(const QStringList& ids);
    quint64 addedBy(const QString& id) const { return addedBy_.value(id, 0); }

    Preferences& preferences_;
    // In memory only: after a restart every stored id counts as queued by "add 0", which no flush of this run saw.
    QHash<QString, quint64> addedBy_;
    quint64 adds_ = 0;
};

}  // namespace tovaka
