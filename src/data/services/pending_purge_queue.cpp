/*
 * Keeps the purge ids as a stored string list in the preferences, plus an in-memory counter of
 * adds for this run. Each add and remove reads the stored list, changes it and writes it back
 * sorted and without duplicates through write. snapshot records which add last queued each id, and
 * removeConfirmed compares that number with the current one.
 */
#include "data/services/pending_purge_queue.h"

#include <QSet>
#include <algorithm>

#include "platform/preferences.h"

namespace tovaka {

namespace {

QString key() { return QString::fromLatin1(PendingPurgeQueue::kKey); }

// Drops empty ids and repeats, then sorts: {"b", "", "a", "b"} becomes {"a", "b"}.
QStringList sortedUnique(const QStringList& ids) {
    QStringList out;
    for (const QString& id : ids) {
        if (!id.isEmpty() && !out.contains(id)) out.append(id);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

PendingPurgeQueue::PendingPurgeQueue(Preferences& preferences) : preferences_(preferences) {}

QStringList PendingPurgeQueue::ids() const {
    return sortedUnique(preferences_.getStringList(key()).value_or(QStringList{}));
}

void PendingPurgeQueue::add(const QStringList& ids) {
    if (ids.isEmpty()) return;
    // All ids of this call share one fresh number, and a later add of the same id overwrites it.
    const quint64 number = ++adds_;
    for (const QString& id : ids) addedBy_.insert(id, number);
    write(this->ids() + ids);
}

void PendingPurgeQueue::remove(const QStringList& ids) {
    if (ids.isEmpty()) return;
    const QSet<QString> gone(ids.begin(), ids.end());
    // Forgetting the number makes a removed id count as add 0 again, the same as an id stored
    // before this run.
    for (const QString& id : ids) addedBy_.remove(id);
    QStringList kept;
    for (const QString& id : this->ids()) {
        if (!gone.contains(id)) kept.append(id);
    }
    write(kept);
}

PendingPurgeQueue::Snapshot PendingPurgeQueue::snapshot() const {
    Snapshot snapshot{.ids = ids(), .addedBy = {}};
    for (const QString& id : snapshot.ids) snapshot.addedBy.insert(id, addedBy(id));
    return snapshot;
}

void PendingPurgeQueue::removeConfirmed(const Snapshot& sent, const QStringList& confirmed) {
    QStringList done;
    for (const QString& id : confirmed) {
        const auto it = sent.addedBy.constFind(id);
        // Example: the snapshot saw X with add 3; if add 4 queued X again while the request was
        // out, 3 differs from 4 and X stays queued. A confirmed id that the snapshot never held is
        // ignored.
        if (it != sent.addedBy.constEnd() && *it == addedBy(id)) done.append(id);
    }
    remove(done);
}

void PendingPurgeQueue::write(const QStringList& ids) { preferences_.setStringList(key(), sortedUnique(ids)); }

}  // namespace tovaka
