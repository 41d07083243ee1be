#pragma once

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "core/util/timestamp.h"
#include "data/services/auth_session.h"

namespace tovaka {

class Clock;
class Preferences;
class SecureStore;

struct PinLockServices {
    SecureStore& secureStore;
    // Also holds a code left there by older versions, the count of wrong entries and the note that a code is set.
    Preferences& preferences;
    const Clock& clock;
    // The account signed in on the device now, if any: it becomes the owner of a code set now.
    std::function<std::optional<AuthSession>()> currentAccount;
    // Milliseconds on a clock that only moves forward within a run, whatever happens to the wall clock; a clock
    // of the notifier's own when none is given.
    std::function<qint64()> steadyMilliseconds = {};
};

// The lock code that guards editing: four digits in the secure store, with the account that set it. Loads once
// when built; every change is announced through changed().
//
// A lock whose stored code cannot be read keeps editing locked: only the account that set it, signing in again,
// opens it. That is the case when the store fails, when it holds something that is not four digits, when the
// owner beside the code cannot be read, and when the preferences note that a code is set but the store has none
// (a store that lost it, or a keyring that is not running now). A failed read is tried again whenever the lock is
// asked for. After kFreeAttempts wrong entries each further entry has to wait, longer every time, also across
// restarts. The count and the time of the next entry are kept among the preferences, where anything may stand: a
// count below zero or beyond kMostWrongEntries, or a time before the epoch, reads as the strictest state (the most
// wrong entries, and the longest wait from now).
class PinLockNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kStorageKey = "unlock_pin";
    static constexpr const char* kOwnerKey = "unlock_pin_owner";
    // Plain notes beside the secret: that a code is set, and the id of the account that set it.
    static constexpr const char* kCodeSetKey = "unlock_pin_set";
    static constexpr const char* kOwnerIdKey = "unlock_pin_owner_id";
    static constexpr const char* kWrongEntriesKey = "unlock_pin_wrong_entries";
    static constexpr const char* kNextEntryAtKey = "unlock_pin_next_entry_at";
    static constexpr int kFreeAttempts = 5;
    static constexpr std::chrono::seconds kFirstWait{30};
    static constexpr std::chrono::seconds kLongestWait{std::chrono::hours(1)};
    // The count stops here; the wait stopped growing long before.
    static constexpr int kMostWrongEntries = 1'000'000;

    enum class Lock {
        none,
        code,
        // Locked, but the code is not known: the store could not be read, or not wholly (tried again later) ...
        unreadable,
        // ... or holds something that is not four digits.
        malformed,
    };
    enum class Entry {
        accepted,
        wrong,
        // Too many wrong entries: this one was not even compared.
        tooSoon,
    };

    explicit PinLockNotifier(PinLockServices services, QObject* parent = nullptr);
    ~PinLockNotifier() override;

    // Exactly four decimal digits.
    static bool isWellFormed(const QString& code);

    Lock lock() const { return lock_; }
    bool isLoaded() const { return loaded_; }
    // Editing needs the code (or a new sign-in) now.
    bool isLocked() const { return lock_ != Lock::none; }
    // The code while one is known.
    std::optional<QString> code() const;

    // Waits for the load (trying a failed read again first). Gives the code; an empty text when editing is locked
    // by a code that cannot be read; none when no lock is set.
    QCoro::Task<std::optional<QString>> ensureLoaded();

    // Stores a four-digit code for the account signed in now. False when the code is not four digits or the
    // store failed; then nothing changed and the caller tells the user.
    QCoro::Task<bool> setPin(QString code);
    // False when the store could not remove the code; then the lock stays.
    QCoro::Task<bool> clearPin();

    // Compares an entry with the code, counting wrong ones.
    QCoro::Task<Entry> submit(QString entry);
    // How long the next entry must wait; zero when it may be tried now.
    std::chrono::seconds waitBeforeNextEntry() const;

    // Recovery opens the lock for the account that set the code, once it has signed in with its password; for a
    // code stored without one (taken over from an older version, or set while nobody was signed in), for the
    // account signed in on the device when the recovery began, or for any account when there was none. When the
    // owner cannot be read, only the account signed in on the device may try, and none when nobody is.
    //
    // Before any sign-in: false when `email` cannot be the address of an account that may recover.
    bool mayRecoverAs(const QString& email, const std::optional<AuthSession>& deviceAccount) const;
    // After the sign-in: whether `account` opens the lock.
    bool acceptsRecoveryBy(const AuthSession& account, const std::optional<AuthSession>& deviceAccount) const;
    // True when the code is known to be another account's than `deviceAccount`: its owner may then recover on this
    // device with an address of its own, without signing the device's account out.
    bool isOwnedByAnotherThan(const AuthSession& deviceAccount) const;
    // A recovery opened the lock: the count of wrong entries starts again.
    void noteRecovered();

    // The account that set the code was deleted, with its address and password checked by the backend: nobody
    // could ever recover the code again, and the one who deleted it has just proven to be its owner, so the code
    // goes with the account. True when a code was removed.
    QCoro::Task<bool> accountDeleted(AuthSession account);

signals:
    void changed();
    // A load ended (for the waits inside the notifier).
    void loadFinished();

private:
    struct Owner {
        QString userId;
        QString email;
    };
    enum class Ownership {
        // Stored without an owner.
        none,
        owned,
        // The owner could not be read.
        unknown,
    };
    struct Loaded {
        Lock lock = Lock::none;
        QString code;
        Ownership ownership = Ownership::none;
        Owner owner;
    };

    void startLoad();
    static QCoro::Task<void> runLoad(QPointer<PinLockNotifier> self, quint64 generation);
    static QCoro::Task<Loaded> readStored(QPointer<PinLockNotifier> self);
    // Waits until no load runs. False when the notifier went away meanwhile.
    static QCoro::Task<bool> waitForLoad(QPointer<PinLockNotifier> self);
    void finishLoad(Loaded loaded);
    Loaded current() const;
    // Who owns a code whose stored owner cannot be read: the account noted beside it, if any.
    Loaded unreadableWithNotedOwner() const;
    void noteCodeSet(const std::optional<Owner>& owner);
    void noteCodeCleared();

    static std::optional<Owner> parseOwner(const QString& text);
    static QString ownerText(const Owner& owner);
    std::optional<Owner> ownerOfNow() const;
    static bool isOwner(const Owner& owner, const AuthSession& account);

    qint64 steadyNow() const;
    static std::chrono::seconds waitAfter(int wrongEntries);
    void readWrongEntries();
    void recordWrongEntry();
    void resetWrongEntries();

    PinLockServices services_;
    QElapsedTimer ownSteadyClock_;
    Lock lock_ = Lock::none;
    QString code_;
    Ownership ownership_ = Ownership::none;
    Owner owner_;
    bool loaded_ = false;
    bool loading_ = false;
    // Raised by every change, so that a load that started before does not replace it.
    quint64 generation_ = 0;
    int wrongEntries_ = 0;
    // When the next entry may be tried, on the steady clock: a wall clock set forward does not shorten the wait.
    std::optional<qint64> nextEntryAtSteady_;
};

}  // namespace tovaka
