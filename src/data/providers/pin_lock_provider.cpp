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
    if (a.size() != b.size()) return false;
    char16_t difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) difference |= a.at(i).unicode() ^ b.at(i).unicode();
    return difference == 0;
}

bool sameAccount(const QString& idA, const QString& emailA, const QString& idB, const QString& emailB) {
    if (!idA.isEmpty() && !idB.isEmpty()) return idA == idB;
    const QString a = emailA.trimmed();
    return !a.isEmpty() && a.compare(emailB.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace

PinLockNotifier::PinLockNotifier(PinLockServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    wrongEntries_ =
        static_cast<int>(std::max<qint64>(0, services_.preferences.getInt(key(kWrongEntriesKey)).value_or(0)));
    if (const auto at = services_.preferences.getInt(key(kNextEntryAtKey)))
        nextEntryAt_ = Timestamp::fromMillisecondsSinceEpoch(*at);
    startLoad();
}

PinLockNotifier::~PinLockNotifier() = default;

bool PinLockNotifier::isWellFormed(const QString& code) {
    return code.size() == 4 && std::all_of(code.begin(), code.end(),
                                           [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

std::optional<QString> PinLockNotifier::code() const {
    if (lock_ == Lock::code) return code_;
    return std::nullopt;
}

void PinLockNotifier::startLoad() {
    if (loading_) return;
    loading_ = true;
    // Runs by itself; ensureLoaded and the writes wait for loadFinished.
    runLoad(QPointer<PinLockNotifier>(this), generation_);
}

QCoro::Task<void> PinLockNotifier::runLoad(QPointer<PinLockNotifier> self, quint64 generation) {
    SecureStore& store = self->services_.secureStore;
    auto reading = store.readEntry(key(kStorageKey));
    const SecureRead stored = co_await reading;
    if (!self) co_return;
    if (generation != self->generation_) {
        self->finishLoad(self->lock_, self->code_, self->owner_);
        co_return;
    }
    if (stored.status == SecureRead::Status::failed) {
        qCWarning(lcSettings) << "[PinLock] the stored lock code cannot be read; editing stays locked";
        self->finishLoad(Lock::unreadable, QString(), std::nullopt);
        co_return;
    }
    if (stored.status == SecureRead::Status::found) {
        auto readingOwner = store.readEntry(key(kOwnerKey));
        const SecureRead ownerEntry = co_await readingOwner;
        if (!self) co_return;
        std::optional<Owner> owner;
        if (ownerEntry.status == SecureRead::Status::found) owner = parseOwner(ownerEntry.value);
        if (generation != self->generation_) {
            self->finishLoad(self->lock_, self->code_, self->owner_);
            co_return;
        }
        if (!isWellFormed(stored.value)) {
            qCWarning(lcSettings) << "[PinLock] the stored lock code is not four digits; editing stays locked";
            self->finishLoad(Lock::malformed, QString(), owner);
            co_return;
        }
        self->finishLoad(Lock::code, stored.value, owner);
        co_return;
    }

    // Older versions kept the code among the preferences: it moves to the secure store once.
    const std::optional<QString> legacy = self->services_.preferences.getString(key(kStorageKey));
    if (!legacy) {
        self->finishLoad(Lock::none, QString(), std::nullopt);
        co_return;
    }
    if (!isWellFormed(*legacy)) {
        // Left where it is: it keeps editing locked at every start until a new code replaces it.
        qCWarning(lcSettings) << "[PinLock] the lock code kept by an older version is not four digits";
        self->finishLoad(Lock::malformed, QString(), std::nullopt);
        co_return;
    }
    const QString legacyCode = *legacy;
    auto writing = store.write(key(kStorageKey), legacyCode);
    const bool moved = co_await writing;
    if (!self) co_return;
    if (moved) {
        // Only after the write: a failure in between leaves the code for the next start.
        self->services_.preferences.remove(key(kStorageKey));
        // An owner left behind by an earlier code must not claim this one.
        auto clearingOwner = store.remove(key(kOwnerKey));
        co_await clearingOwner;
        if (!self) co_return;
    } else {
        qCWarning(lcSettings) << "[PinLock] cannot move the lock code of an older version to the secure store";
    }
    if (generation != self->generation_) {
        self->finishLoad(self->lock_, self->code_, self->owner_);
        co_return;
    }
    self->finishLoad(Lock::code, legacyCode, std::nullopt);
}

void PinLockNotifier::finishLoad(Lock lock, QString code, std::optional<Owner> owner) {
    const bool changedState = lock != lock_ || code != code_;
    lock_ = lock;
    code_ = std::move(code);
    owner_ = std::move(owner);
    loading_ = false;
    loaded_ = true;
    if (changedState) emit changed();
    emit loadFinished();
}

QCoro::Task<bool> PinLockNotifier::waitForLoad(QPointer<PinLockNotifier> self) {
    while (self && self->loading_) {
        auto finished = qCoro(self.data(), &PinLockNotifier::loadFinished);
        co_await finished;
    }
    co_return static_cast<bool>(self);
}

QCoro::Task<std::optional<QString>> PinLockNotifier::ensureLoaded() {
    QPointer<PinLockNotifier> self(this);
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
            co_return QString();
    }
    co_return std::nullopt;
}

QCoro::Task<bool> PinLockNotifier::setPin(QString code) {
    QPointer<PinLockNotifier> self(this);
    auto waiting = waitForLoad(self);
    const bool present = co_await waiting;
    if (!present) co_return false;
    if (!isWellFormed(code)) co_return false;
    ++self->generation_;
    SecureStore& store = self->services_.secureStore;
    const std::optional<Owner> previousOwner = self->owner_;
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
    if (!self) co_return written;
    if (!written) {
        qCWarning(lcSettings) << "[PinLock] cannot store the lock code";
        // Best effort: the old code keeps its owner.
        if (previousOwner) {
            auto restoring = store.write(key(kOwnerKey), ownerText(*previousOwner));
            co_await restoring;
        } else {
            auto restoring = store.remove(key(kOwnerKey));
            co_await restoring;
        }
        co_return false;
    }
    self->services_.preferences.remove(key(kStorageKey));
    self->lock_ = Lock::code;
    self->code_ = code;
    self->owner_ = owner;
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
    auto removing = store.remove(key(kStorageKey));
    const bool removed = co_await removing;
    if (!self) co_return removed;
    if (!removed) {
        qCWarning(lcSettings) << "[PinLock] cannot remove the stored lock code; the lock stays";
        co_return false;
    }
    // A leftover owner is harmless: every new code writes its own.
    auto removingOwner = store.remove(key(kOwnerKey));
    co_await removingOwner;
    if (!self) co_return true;
    self->services_.preferences.remove(key(kStorageKey));
    self->lock_ = Lock::none;
    self->code_.clear();
    self->owner_.reset();
    self->resetWrongEntries();
    emit self->changed();
    co_return true;
}

QCoro::Task<PinLockNotifier::Entry> PinLockNotifier::submit(QString entry) {
    QPointer<PinLockNotifier> self(this);
    if (waitBeforeNextEntry() > std::chrono::seconds::zero()) co_return Entry::tooSoon;
    // Also tries a failed read again.
    auto loading = ensureLoaded();
    co_await loading;
    if (!self) co_return Entry::wrong;
    if (self->lock_ == Lock::code && sameText(entry, self->code_)) {
        self->resetWrongEntries();
        co_return Entry::accepted;
    }
    self->recordWrongEntry();
    co_return Entry::wrong;
}

std::chrono::seconds PinLockNotifier::waitBeforeNextEntry() const {
    if (!nextEntryAt_) return std::chrono::seconds::zero();
    const qint64 left = nextEntryAt_->millisecondsSinceEpoch() - services_.clock.now().millisecondsSinceEpoch();
    if (left <= 0) return std::chrono::seconds::zero();
    // A clock set back must not stretch the wait beyond its longest.
    const qint64 seconds = std::min<qint64>((left + 999) / 1000, kLongestWait.count());
    return std::chrono::seconds(seconds);
}

void PinLockNotifier::recordWrongEntry() {
    ++wrongEntries_;
    services_.preferences.setInt(key(kWrongEntriesKey), wrongEntries_);
    if (wrongEntries_ < kFreeAttempts) return;
    // 30 s after the fifth wrong entry, doubling with each further one, up to an hour.
    const int doublings = std::min(wrongEntries_ - kFreeAttempts, 16);
    const qint64 wait = std::min<qint64>(kFirstWait.count() << doublings, kLongestWait.count());
    nextEntryAt_ = services_.clock.now().addSeconds(wait);
    services_.preferences.setInt(key(kNextEntryAtKey), nextEntryAt_->millisecondsSinceEpoch());
}

void PinLockNotifier::resetWrongEntries() {
    wrongEntries_ = 0;
    nextEntryAt_.reset();
    services_.preferences.remove(key(kWrongEntriesKey));
    services_.preferences.remove(key(kNextEntryAtKey));
}

bool PinLockNotifier::acceptsRecoveryBy(const AuthSession& account,
                                        const std::optional<AuthSession>& deviceAccount) const {
    const QString accountId = account.userId().value_or(QString());
    if (owner_) return sameAccount(owner_->userId, owner_->email, accountId, account.email());
    if (deviceAccount)
        return sameAccount(deviceAccount->userId().value_or(QString()), deviceAccount->email(), accountId,
                           account.email());
    return true;
}

void PinLockNotifier::noteRecovered() { resetWrongEntries(); }

std::optional<PinLockNotifier::Owner> PinLockNotifier::ownerOfNow() const {
    if (!services_.currentAccount) return std::nullopt;
    const std::optional<AuthSession> account = services_.currentAccount();
    if (!account) return std::nullopt;
    return Owner{account->userId().value_or(QString()), account->email()};
}

std::optional<PinLockNotifier::Owner> PinLockNotifier::parseOwner(const QString& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    Owner owner{object.value(QLatin1String("user_id")).toString(), object.value(QLatin1String("email")).toString()};
    if (owner.userId.isEmpty() && owner.email.trimmed().isEmpty()) return std::nullopt;
    return owner;
}

QString PinLockNotifier::ownerText(const Owner& owner) {
    QJsonObject object;
    object.insert(QLatin1String("user_id"), owner.userId);
    object.insert(QLatin1String("email"), owner.email);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace tovaka
