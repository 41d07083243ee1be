#pragma once

#include <QCoro/QCoroTask>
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
    // Also holds a code left there by older versions, and the count of wrong entries.
    Preferences& preferences;
    const Clock& clock;
    // The account signed in on the device now, if any: it becomes the owner of a code set now.
    std::function<std::optional<AuthSession>()> currentAccount;
};

// The lock code that guards editing: four digits in the secure store, with the account that set it. Loads once
// when built; every change is announced through changed().
//
// A lock whose stored code cannot be read (the store fails, or holds something that is not four digits) keeps
// editing locked: only signing in again opens it. A failed read is tried again whenever the lock is asked for.
// After kFreeAttempts wrong entries each further entry has to wait, longer every time, also across restarts.
class PinLockNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kStorageKey = "unlock_pin";
    static constexpr const char* kOwnerKey = "unlock_pin_owner";
    static constexpr const char* kWrongEntriesKey = "unlock_pin_wrong_entries";
    static constexpr const char* kNextEntryAtKey = "unlock_pin_next_entry_at";
    static constexpr int kFreeAttempts = 5;
    static constexpr std::chrono::seconds kFirstWait{30};
    static constexpr std::chrono::seconds kLongestWait{std::chrono::hours(1)};

    enum class Lock {
        none,
        code,
        // Locked, but the code is not known: the store could not be read (tried again later) ...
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

    // Whether signing in to `account` opens the lock: only the account that set the code does. A code stored
    // without one (taken over from older versions, or set while nobody was signed in) takes the account that was
    // signed in on the device when the recovery began, or any account when there was none.
    bool acceptsRecoveryBy(const AuthSession& account, const std::optional<AuthSession>& deviceAccount) const;
    // A recovery opened the lock: the count of wrong entries starts again.
    void noteRecovered();

signals:
    void changed();
    // A load ended (for the waits inside the notifier).
    void loadFinished();

private:
    struct Owner {
        QString userId;
        QString email;
    };

    void startLoad();
    static QCoro::Task<void> runLoad(QPointer<PinLockNotifier> self, quint64 generation);
    // Waits until no load runs. False when the notifier went away meanwhile.
    static QCoro::Task<bool> waitForLoad(QPointer<PinLockNotifier> self);
    void finishLoad(Lock lock, QString code, std::optional<Owner> owner);

    static std::optional<Owner> parseOwner(const QString& text);
    static QString ownerText(const Owner& owner);
    std::optional<Owner> ownerOfNow() const;

    void recordWrongEntry();
    void resetWrongEntries();

    PinLockServices services_;
    Lock lock_ = Lock::none;
    QString code_;
    std::optional<Owner> owner_;
    bool loaded_ = false;
    bool loading_ = false;
    // Raised by every change, so that a load that started before does not replace it.
    quint64 generation_ = 0;
    int wrongEntries_ = 0;
    std::optional<Timestamp> nextEntryAt_;
};

}  // namespace tovaka
