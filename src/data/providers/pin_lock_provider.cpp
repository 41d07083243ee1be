/*
 * Keeps the four-digit code that locks editing, together with the account that set it, in the
 * secure store. It mirrors two notes in the preferences, a code-set flag and the owner id, so a
 * code the store later loses or cannot read still locks. Construction restores the wrong-entry
 * wait and starts one load; setPin, clearPin, submit and accountDeleted wait for that load, and
 * the writes bump generation_ so an overlapping load gives way. Wrong entries are persisted and,
 * past the free ones, impose a growing wait timed on a steady clock, with a wall-clock copy kept
 * for the next start.
 */
#include "data/providers/pin_lock_provider.h"

#include <QCoro/QCoroSignal>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>
#include <algorithm>

#include "core/util/log_categories.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "platform/secure_store.h"

namespace tovaka {

namespace {

QString key(const char* name) { return QString::fromLatin1(name); }

// Equal texts compared in a time that depends only on their lengths, not on where they first differ.
bool sameText(const QString& a, const QString& b) {
    // Unequal lengths return at once, so only the length shows in the timing; after that every
    // position is visited, even past the first difference.
    if (a.size() != b.size()) return false;
    char16_t difference = 0;
    // XOR of two equal code units is zero, so difference stays zero only if every pair matched.
    // For example, "1234" against "1235" leaves '4' XOR '5' = 1.
    for (qsizetype i = 0; i < a.size(); ++i) difference |= a.at(i).unicode() ^ b.at(i).unicode();
    return difference == 0;
}

bool sameAddress(const QString& a, const QString& b) {
    // An empty or blank first address never matches, not even another blank one. " Ab@c" and "ab@c
    // " do match.
    const QString trimmed = a.trimmed();
    return !trimmed.isEmpty() && trimmed.compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace

PinLockNotifier::PinLockNotifier(PinLockServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    // Started before readWrongEntries, which may already ask steadyNow for a deadline.
    ownSteadyClock_.start();
    readWrongEntries();
    startLoad();
}

void PinLockNotifier::readWrongEntries() {
    const qint64 now = services_.clock.now().millisecondsSinceEpoch();
    const qint64 longest = std::chrono::milliseconds(kLongestWait).count();
    const qint64 count = services_.preferences.getInt(key(kWrongEntriesKey)).value_or(0);
    const std::optional<qint64> at = services_.preferences.getInt(key(kNextEntryAtKey));
    // A count outside 0..kMostWrongEntries, or a negative time, is taken as the worst case: the
    // highest count and the longest wait, never as no wrong entries.
    if (count < 0 || count > kMostWrongEntries || (at && *at < 0)) {
        wrongEntries_ = kMostWrongEntries;
        nextEntryAtSteady_ = steadyNow() + longest;
        // Written back in range, so that the next start goes on with this wait instead of beginning another.
        services_.preferences.setInt(key(kWrongEntriesKey), wrongEntries_);
        services_.preferences.setInt(key(kNextEntryAtKey), now + longest);
        return;
    }
    wrongEntries_ = int(count);
    // The wait a previous run imposed goes on from where the wall clock says it is; a time further ahead than the
    // wait itself (a clock set back since) counts as the whole wait, never as none. Both times are at or after the
    // epoch here, so their difference cannot overflow.
    if (at && *at > now) {
        const qint64 whole = std::chrono::milliseconds(waitAfter(wrongEntries_)).count();
        // For example, a stored time ten minutes ahead with a whole wait of one minute gives a
        // one-minute wait, not ten.
        nextEntryAtSteady_ = steadyNow() + std::min(*at - now, whole);
    }
}

PinLockNotifier::~PinLockNotifier() = default;

// The code must be exactly four characters, each an ASCII digit. "0000" passes; "123", "12345",
// "12a4" and digits of other scripts fail.
bool PinLockNotifier::isWellFormed(const QString& code) {
    return code.size() == 4 && std::all_of(code.begin(), code.end(),
                                           [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Only a readable, well-formed code is handed out. No code, an unreadable one and a malformed one
// all give nullopt.
std::optional<QString> PinLockNotifier::code() const {
    if (lock_ == Lock::code) return code_;
    return std::nullopt;
}

void PinLockNotifier::startLoad() {
    // A call while a load runs does nothing; callers then wait for the loadFinished of the running
    // load.
    if (loading_) return;
    loading_ = true;
    // Runs by itself; ensureLoaded and the writes wait for loadFinished.
    runLoad(QPointer<PinLockNotifier>(this), generation_);
}

PinLockNotifier::Loaded PinLockNotifier::current() const {
    return Loaded{.lock = lock_, .code = code_, .ownership = ownership_, .owner = owner_};
}

// Reports the lock as unreadable, with ownership unknown unless the preferences note an owner id.
// In that case the owner is that id with an empty address, which isOwner matches only by id and
// mayRecoverAs lets any address try.
PinLockNotifier::Loaded PinLockNotifier::unreadableWithNotedOwner() const {
    Loaded loaded{.lock = Lock::unreadable, .code = {}, .ownership = Ownership::unknown, .owner = {}};
    const QString ownerId = services_.preferences.getString(key(kOwnerIdKey)).value_or(QString());
    if (!ownerId.isEmpty()) {
        loaded.ownership = Ownership::owned;
        loaded.owner = Owner{ownerId, QString()};
    }
    return loaded;
}

QCoro::Task<PinLockNotifier::Loaded> PinLockNotifier::readStored(QPointer<PinLockNotifier> self) {
    SecureStore& store = self->services_.secureStore;
    Preferences& preferences = self->services_.preferences;
    auto reading = store.readEntry(key(kStorageKey));
    const SecureRead stored = co_await reading;
    // The object may be destroyed while the store reads; runLoad then drops this value, since it
    // checks self as well.
    if (!self) co_return Loaded{};
    // A failed read is not treated as an absent code. It locks editing, and ensureLoaded tries the
    // read again later.
    if (stored.status == SecureRead::Status::failed) {
        qCWarning(lcSettings) << "[PinLock] the stored lock code cannot be read; editing stays locked";
        co_return self->unreadableWithNotedOwner();
    }

    if (stored.status == SecureRead::Status::absent) {
        // Older versions kept the code among the preferences: it moves to the secure store once.
        const std::optional<QString> legacy = preferences.getString(key(kStorageKey));
        if (!legacy) {
            if (preferences.getBool(key(kCodeSetKey)).value_or(false)) {
                // Lost by the store, or kept where the store cannot look now: never the same as no code.
                qCWarning(lcSettings) << "[PinLock] a lock code is set but the secure store has none; editing "
                                         "stays locked";
                co_return self->unreadableWithNotedOwner();
            }
            // Neither the store, the old preference nor the code-set note knows of a code, so the
            // default Loaded is returned.
            co_return Loaded{};
        }
        if (!isWellFormed(*legacy)) {
            // Left where it is: it keeps editing locked at every start until a new code replaces it.
            qCWarning(lcSettings) << "[PinLock] the lock code kept by an older version is not four digits";
            co_return Loaded{.lock = Lock::malformed, .code = {}, .ownership = Ownership::none, .owner = {}};
        }
        const QString legacyCode = *legacy;
        auto writing = store.write(key(kStorageKey), legacyCode);
        const bool moved = co_await writing;
        if (!self) co_return Loaded{};
        if (moved) {
            // An owner left behind by an earlier code must not claim this one.
            auto clearingOwner = store.remove(key(kOwnerKey));
            co_await clearingOwner;
            if (!self) co_return Loaded{};
            // Only after the write: a failure in between leaves the code for the next start.
            self->services_.preferences.remove(key(kStorageKey));
        } else {
            qCWarning(lcSettings) << "[PinLock] cannot move the lock code of an older version to the secure store";
        }
        // Even when the move failed, the old code locks this run, with no owner. The preference
        // still holds it, so the next start tries the move again.
        co_return Loaded{.lock = Lock::code, .code = legacyCode, .ownership = Ownership::none, .owner = {}};
    }

    // The owner is read before the code's form is checked, so an unreadable owner reports
    // unreadable even when the code is malformed.
    auto readingOwner = store.readEntry(key(kOwnerKey));
    const SecureRead ownerEntry = co_await readingOwner;
    if (!self) co_return Loaded{};
    Loaded loaded;
    switch (ownerEntry.status) {
        case SecureRead::Status::found: {
            const std::optional<Owner> owner = parseOwner(ownerEntry.value);
            // A found entry that is not a JSON object, or that names neither an id nor an address,
            // counts as unreadable rather than as no owner.
            if (!owner) {
                qCWarning(lcSettings) << "[PinLock] the account that set the lock code cannot be read; editing "
                                         "stays locked";
                co_return self->unreadableWithNotedOwner();
            }
            loaded.ownership = Ownership::owned;
            loaded.owner = *owner;
            break;
        }
        case SecureRead::Status::absent:
            // An owner id noted in the preferences but absent from the store means the owner entry
            // was lost, which locks instead of leaving the code ownerless.
            if (!preferences.getString(key(kOwnerIdKey)).value_or(QString()).isEmpty()) {
                qCWarning(lcSettings) << "[PinLock] the account that set the lock code is missing; editing stays "
                                         "locked";
                co_return self->unreadableWithNotedOwner();
            }
            loaded.ownership = Ownership::none;
            break;
        case SecureRead::Status::failed:
            qCWarning(lcSettings) << "[PinLock] the account that set the lock code cannot be read; editing stays "
                                     "locked";
            co_return self->unreadableWithNotedOwner();
    }
    if (!isWellFormed(stored.value)) {
        qCWarning(lcSettings) << "[PinLock] the stored lock code is not four digits; editing stays locked";
        loaded.lock = Lock::malformed;
        co_return loaded;
    }
    loaded.lock = Lock::code;
    loaded.code = stored.value;
    co_return loaded;
}

QCoro::Task<void> PinLockNotifier::runLoad(QPointer<PinLockNotifier> self, quint64 generation) {
    auto reading = readStored(self);
    Loaded loaded = co_await reading;
    if (!self) co_return;
    // setPin or clearPin bumped generation_ after this load began, so their state stands. The
    // current state is republished only so the load ends and waiters wake.
    if (generation != self->generation_) {
        self->finishLoad(self->current());
        co_return;
    }
    if (loaded.lock == Lock::code || loaded.lock == Lock::malformed) {
        // Also notes a code that an earlier version stored without the note.
        std::optional<Owner> owner;
        if (loaded.ownership == Ownership::owned) owner = loaded.owner;
        if (loaded.ownership != Ownership::unknown) self->noteCodeSet(owner);
    }
    self->finishLoad(std::move(loaded));
}

void PinLockNotifier::finishLoad(Loaded loaded) {
    // Only a change of lock or code emits changed; an ownership change alone is stored without a
    // signal.
    const bool changedState = loaded.lock != lock_ || loaded.code != code_;
    lock_ = loaded.lock;
    code_ = std::move(loaded.code);
    ownership_ = loaded.ownership;
    owner_ = std::move(loaded.owner);
    loading_ = false;
    loaded_ = true;
    if (changedState) emit changed();
    // Always emitted, even when nothing changed, because waitForLoad resumes only on this signal.
    emit loadFinished();
}

QCoro::Task<bool> PinLockNotifier::waitForLoad(QPointer<PinLockNotifier> self) {
    // A loop rather than a single wait: a new load may have started by the time the waiter
    // resumes. A destroyed object ends the wait with false.
    while (self && self->loading_) {
        auto finished = qCoro(self.data(), &PinLockNotifier::loadFinished);
        co_await finished;
    }
    co_return static_cast<bool>(self);
}

QCoro::Task<std::optional<QString>> PinLockNotifier::ensureLoaded() {
    QPointer<PinLockNotifier> self(this);
    // Only an unreadable result is read again; a malformed code stays until setPin replaces it.
    if (lock_ == Lock::unreadable) startLoad();
    auto waiting = waitForLoad(self);
    const bool present = co_await waiting;
    if (!present) co_return std::nullopt;
    switch (self->lock_) {
        case Lock::none:
            co_return std::nullopt;
        case Lock::code: {
            const QString known = self->code_;
            co_return known;
        }
        case Lock::unreadable:
        case Lock::malformed:
            // Unlike nullopt, the empty text reports a lock, yet no four-digit entry can ever
            // equal it.
            co_return QString();
    }
    co_return std::nullopt;
}

void PinLockNotifier::noteCodeSet(const std::optional<Owner>& owner) {
    Preferences& preferences = services_.preferences;
    preferences.setBool(key(kCodeSetKey), true);
    // An owner with an empty id leaves no id note, so a later absent owner entry is not taken for
    // a lost one.
    if (owner && !owner->userId.isEmpty())
        preferences.setString(key(kOwnerIdKey), owner->userId);
    else
        preferences.remove(key(kOwnerIdKey));
}

void PinLockNotifier::noteCodeCleared() {
    services_.preferences.remove(key(kCodeSetKey));
    services_.preferences.remove(key(kOwnerIdKey));
}

QCoro::Task<bool> PinLockNotifier::setPin(QString code) {
    QPointer<PinLockNotifier> self(this);
    auto waiting = waitForLoad(self);
    const bool present = co_await waiting;
    if (!present) co_return false;
    if (!isWellFormed(code)) co_return false;
    // A load that captured an older generation gives way to this write when it finishes.
    ++self->generation_;
    SecureStore& store = self->services_.secureStore;
    const Loaded previous = self->current();
    const std::optional<Owner> owner = self->ownerOfNow();

    // The owner first: a code must never stand under the owner of another one.
    bool ownerStored = false;
    if (owner) {
        auto writingOwner = store.write(key(kOwnerKey), ownerText(*owner));
        ownerStored = co_await writingOwner;
    } else {
        auto removingOwner = store.remove(key(kOwnerKey));
        ownerStored = co_await removingOwner;
    }
    if (!self) co_return false;
    if (!ownerStored) {
        qCWarning(lcSettings) << "[PinLock] cannot store who set the lock code; the code was not changed";
        co_return false;
    }
    auto writing = store.write(key(kStorageKey), code);
    const bool written = co_await writing;
    // If the object was destroyed meanwhile, the write's result is returned, but no notes or state
    // are updated.
    if (!self) co_return written;
    if (!written) {
        qCWarning(lcSettings) << "[PinLock] cannot store the lock code";
        // Best effort: the old code keeps its owner. An owner known only by the note beside the code is left to
        // that note, which still names it.
        if (previous.ownership == Ownership::owned && !previous.owner.email.isEmpty()) {
            auto restoring = store.write(key(kOwnerKey), ownerText(previous.owner));
            co_await restoring;
        } else {
            auto restoring = store.remove(key(kOwnerKey));
            co_await restoring;
        }
        co_return false;
    }
    // The notes are written only once the code is stored. The old preference copy is dropped so
    // readStored never moves it over this code.
    self->noteCodeSet(owner);
    self->services_.preferences.remove(key(kStorageKey));
    self->lock_ = Lock::code;
    self->code_ = code;
    self->ownership_ = owner ? Ownership::owned : Ownership::none;
    self->owner_ = owner.value_or(Owner{});
    self->resetWrongEntries();
    emit self->changed();
    co_return true;
}

QCoro::Task<bool> PinLockNotifier::clearPin() {
    QPointer<PinLockNotifier> self(this);
    auto waiting = waitForLoad(self);
    const bool present = co_await waiting;
    if (!present) co_return false;
    ++self->generation_;
    SecureStore& store = self->services_.secureStore;
    Preferences& preferences = self->services_.preferences;
    // The note goes first: stopped in between, the code left in the store still locks.
    const std::optional<bool> wasSet = preferences.getBool(key(kCodeSetKey));
    const std::optional<QString> wasOwnerId = preferences.getString(key(kOwnerIdKey));
    self->noteCodeCleared();
    auto removing = store.remove(key(kStorageKey));
    const bool removed = co_await removing;
    if (!self) co_return removed;
    if (!removed) {
        qCWarning(lcSettings) << "[PinLock] cannot remove the stored lock code; the lock stays";
        if (wasSet) preferences.setBool(key(kCodeSetKey), *wasSet);
        if (wasOwnerId) preferences.setString(key(kOwnerIdKey), *wasOwnerId);
        co_return false;
    }
    // A leftover owner is harmless: every new code writes its own.
    auto removingOwner = store.remove(key(kOwnerKey));
    co_await removingOwner;
    // If the object was destroyed after the code was removed, success is still reported, though
    // the state in memory is not updated.
    if (!self) co_return true;
    self->services_.preferences.remove(key(kStorageKey));
    self->lock_ = Lock::none;
    self->code_.clear();
    self->ownership_ = Ownership::none;
    self->owner_ = Owner{};
    self->resetWrongEntries();
    emit self->changed();
    co_return true;
}

QCoro::Task<PinLockNotifier::Entry> PinLockNotifier::submit(QString entry) {
    QPointer<PinLockNotifier> self(this);
    // Refused during a wait without loading or counting, so entries made too soon neither add to
    // the count nor lengthen the wait.
    if (waitBeforeNextEntry() > std::chrono::seconds::zero()) co_return Entry::tooSoon;
    // Also tries a failed read again.
    auto loading = ensureLoaded();
    co_await loading;
    if (!self) co_return Entry::wrong;
    // Every other case counts as a wrong entry, including no code, an unreadable code and a
    // malformed one.
    if (self->lock_ == Lock::code && sameText(entry, self->code_)) {
        self->resetWrongEntries();
        co_return Entry::accepted;
    }
    self->recordWrongEntry();
    co_return Entry::wrong;
}

qint64 PinLockNotifier::steadyNow() const {
    // An injected steady clock takes precedence; otherwise the timer started in the constructor is
    // used, so its times count from construction and mean nothing across runs.
    return services_.steadyMilliseconds ? services_.steadyMilliseconds() : ownSteadyClock_.elapsed();
}

std::chrono::seconds PinLockNotifier::waitAfter(int wrongEntries) {
    // 30 s after the fifth wrong entry, doubling with each further one, up to an hour.
    const int doublings = std::clamp(wrongEntries - kFreeAttempts, 0, 16);
    return std::chrono::seconds(std::min<qint64>(kFirstWait.count() << doublings, kLongestWait.count()));
}

std::chrono::seconds PinLockNotifier::waitBeforeNextEntry() const {
    if (!nextEntryAtSteady_) return std::chrono::seconds::zero();
    const qint64 left = *nextEntryAtSteady_ - steadyNow();
    if (left <= 0) return std::chrono::seconds::zero();
    // Rounded up: 1 ms left gives 1 s and 1001 ms gives 2 s, so a running wait never shows as
    // zero.
    return std::chrono::seconds((left + 999) / 1000);
}

void PinLockNotifier::recordWrongEntry() {
    wrongEntries_ = std::min(wrongEntries_ + 1, kMostWrongEntries);
    services_.preferences.setInt(key(kWrongEntriesKey), wrongEntries_);
    // The count is stored even for free attempts, so a restart does not reset it.
    if (wrongEntries_ < kFreeAttempts) return;
    const std::chrono::milliseconds wait = waitAfter(wrongEntries_);
    // Each further wrong entry replaces the running deadline with a full new wait counted from
    // now.
    nextEntryAtSteady_ = steadyNow() + wait.count();
    // For the next start, which has only the wall clock to go by.
    services_.preferences.setInt(key(kNextEntryAtKey), services_.clock.now().millisecondsSinceEpoch() + wait.count());
}

void PinLockNotifier::resetWrongEntries() {
    wrongEntries_ = 0;
    nextEntryAtSteady_.reset();
    services_.preferences.remove(key(kWrongEntriesKey));
    services_.preferences.remove(key(kNextEntryAtKey));
}

bool PinLockNotifier::isOwner(const Owner& owner, const AuthSession& account) {
    const QString accountId = account.userId().value_or(QString());
    // When both ids are known they alone decide; matching addresses cannot outweigh different ids.
    if (!owner.userId.isEmpty() && !accountId.isEmpty()) return owner.userId == accountId;
    // Only the owner's id is known, and the account's is not: nothing proves them the same.
    if (!owner.userId.isEmpty() && owner.email.trimmed().isEmpty()) return false;
    // Reached when the owner has no id, or has an address while the account has no id. For
    // example, owner {"", "Ab@c"} matches an account "ab@c " whatever its id.
    return sameAddress(owner.email, account.email());
}

// Checks a typed address before sign-in; acceptsRecoveryBy checks the signed-in account itself.
bool PinLockNotifier::mayRecoverAs(const QString& email, const std::optional<AuthSession>& deviceAccount) const {
    switch (ownership_) {
        case Ownership::owned:
            // Known only by its id, the owner can be told apart only once signed in.
            return owner_.email.trimmed().isEmpty() || sameAddress(owner_.email, email);
        case Ownership::none:
            // With an ownerless code and no device account, any address may try; with a device
            // account, only that account's address may.
            return !deviceAccount || sameAddress(deviceAccount->email(), email);
        case Ownership::unknown:
            // Unknown ownership needs a device account with the same address, so without one no
            // address may try.
            return deviceAccount && sameAddress(deviceAccount->email(), email);
    }
    return false;
}

bool PinLockNotifier::acceptsRecoveryBy(const AuthSession& account,
                                        const std::optional<AuthSession>& deviceAccount) const {
    // Treats the device account as an owner, so isOwner's id-first rules compare it with the
    // signing-in account.
    const auto isDeviceAccount = [&] {
        return deviceAccount &&
               isOwner(Owner{deviceAccount->userId().value_or(QString()), deviceAccount->email()}, account);
    };
    switch (ownership_) {
        case Ownership::owned:
            return isOwner(owner_, account);
        case Ownership::none:
            return !deviceAccount || isDeviceAccount();
        case Ownership::unknown:
            return isDeviceAccount();
    }
    return false;
}

bool PinLockNotifier::isOwnedByAnotherThan(const AuthSession& deviceAccount) const {
    return ownership_ == Ownership::owned && !isOwner(owner_, deviceAccount);
}

// Clears only the wrong-entry count and the wait; the code itself stays.
void PinLockNotifier::noteRecovered() { resetWrongEntries(); }

QCoro::Task<bool> PinLockNotifier::accountDeleted(AuthSession account) {
    QPointer<PinLockNotifier> self(this);
    auto loading = ensureLoaded();
    co_await loading;
    // The load finishes first so the current code is judged; only a code owned by the deleted
    // account is cleared.
    if (!self || !self->isLocked() || self->ownership_ != Ownership::owned || !isOwner(self->owner_, account))
        co_return false;
    qCInfo(lcSettings) << "[PinLock] the account that set the lock code was deleted; the code goes with it";
    auto clearing = self->clearPin();
    const bool cleared = co_await clearing;
    co_return cleared;
}

std::optional<PinLockNotifier::Owner> PinLockNotifier::ownerOfNow() const {
    // currentAccount is optional. When it is unset or nobody is signed in, the code gets no owner.
    if (!services_.currentAccount) return std::nullopt;
    const std::optional<AuthSession> account = services_.currentAccount();
    if (!account) return std::nullopt;
    // An account without an id gives an owner with an empty id, which isOwner then compares by
    // address.
    return Owner{account->userId().value_or(QString()), account->email()};
}

std::optional<PinLockNotifier::Owner> PinLockNotifier::parseOwner(const QString& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    Owner owner{object.value(QLatin1String("user_id")).toString(), object.value(QLatin1String("email")).toString()};
    // An owner naming neither an id nor an address could never be matched by isOwner, so
    // readStored treats it as unreadable.
    if (owner.userId.isEmpty() && owner.email.trimmed().isEmpty()) return std::nullopt;
    return owner;
}

// Compact JSON with user_id and email, which parseOwner reads back.
QString PinLockNotifier::ownerText(const Owner& owner) {
    QJsonObject object;
    object.insert(QLatin1String("user_id"), owner.userId);
    object.insert(QLatin1String("email"), owner.email);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace tovaka
