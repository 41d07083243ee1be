/*
 * Stores secrets in the system keyring when it answers and falls back to an owner-only file store,
 * recording for every key in a preferences store where its value lives: keyring, file, removed, or
 * no note. Reads follow that note first; write and remove update it after touching the backends.
 * The first unavailable answer sets keyringAway_ for the object's lifetime, after which keyring
 * calls are skipped except where a note says the keyring is the only place. Every await is
 * followed by a QPointer check, since the store may be destroyed while the keyring answers.
 */
#include "platform/keychain_secure_store.h"

#include <QDir>
#include <QPointer>
#include <QtDebug>

#include "core/util/log_categories.h"

namespace tovaka {

namespace {

using KeyringStatus = KeyringAnswer::Status;

// Used when the note names a place but the value is absent there, which is reported as unreadable
// rather than as nothing.
SecureRead missingFromItsPlace(const QString& key, const char* where) {
    qCWarning(lcAuth).noquote() << "[SecureStore]" << key << "was stored in the" << where << "but is not there";
    return SecureRead::unreadable();
}

SecureRead keyringCannotGive(const QString& key, const KeyringAnswer& answer) {
    qCWarning(lcAuth).noquote() << "[SecureStore] cannot read" << key << "from the keyring:" << answer.reason;
    return SecureRead::unreadable();
}

}  // namespace

QString KeychainSecureStore::placesFileIn(const QString& appDataFolder) {
    return QDir(appDataFolder).filePath(QStringLiteral("secure_storage_places.ini"));
}

KeychainSecureStore::KeychainSecureStore(std::unique_ptr<Keyring> keyring, std::unique_ptr<FileSecureStore> file,
                                         std::unique_ptr<Preferences> places, QObject* parent)
    : QObject(parent), keyring_(std::move(keyring)), file_(std::move(file)), places_(std::move(places)) {}

KeychainSecureStore::~KeychainSecureStore() = default;

KeychainSecureStore::Place KeychainSecureStore::placeOf(const QString& key) const {
    const std::optional<QString> noted = places_->getString(key);
    if (noted == QLatin1String(kInKeyring)) return Place::keyring;
    if (noted == QLatin1String(kInFile)) return Place::file;
    if (noted == QLatin1String(kRemoved)) return Place::removed;
    return Place::unknown;
}

void KeychainSecureStore::notePlace(const QString& key, Place place) {
    switch (place) {
        case Place::keyring:
            places_->setString(key, QString::fromLatin1(kInKeyring));
            break;
        case Place::file:
            places_->setString(key, QString::fromLatin1(kInFile));
            break;
        case Place::removed:
            places_->setString(key, QString::fromLatin1(kRemoved));
            break;
        case Place::unknown:
            // Unknown is kept by dropping the note, not by storing a marker.
            places_->remove(key);
            break;
    }
}

void KeychainSecureStore::noteKeyringAway(const KeyringAnswer& answer) {
    // Logged once per object; later unavailable answers change nothing.
    if (keyringAway_) return;
    keyringAway_ = true;
    qCWarning(lcAuth).noquote()
        << QStringLiteral("[SecureStore] no system keyring (%1); new secrets go to a file readable only by this user")
               .arg(answer.reason);
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    auto reading = readEntry(key);
    const SecureRead found = co_await reading;
    if (found.status == SecureRead::Status::found) co_return found.value;
    co_return std::nullopt;
}

QCoro::Task<SecureRead> KeychainSecureStore::readEntry(QString key) {
    const Place place = placeOf(key);
    // A removed key always reads as nothing; the keyring delete below is only cleanup.
    if (place == Place::removed) {
        // A value left in the keyring is stale (a session signed out, a code removed): deleted once it can be.
        if (!keyringAway_) {
            QPointer<KeychainSecureStore> guard(this);
            auto removing = keyring_->remove(key);
            const KeyringAnswer answer = co_await removing;
            if (!guard) co_return SecureRead::nothing();
            // Once the keyring confirms the key is gone, the removed note is dropped; on other
            // answers it stays, and the delete is tried again on a later read while the keyring is
            // not away.
            if (answer.status == KeyringStatus::ok || answer.status == KeyringStatus::notFound)
                guard->notePlace(key, Place::unknown);
            else if (answer.status == KeyringStatus::unavailable)
                guard->noteKeyringAway(answer);
        }
        co_return SecureRead::nothing();
    }
    if (place == Place::file) {
        const SecureRead found = file_->readEntryNow(key);
        // A file note never falls back to the keyring.
        if (found.status == SecureRead::Status::absent) co_return missingFromItsPlace(key, "file");
        co_return found;
    }
    // A key noted in the keyring is asked there even when this run found no keyring before: it is the only place.
    if (place == Place::keyring || !keyringAway_) {
        QPointer<KeychainSecureStore> guard(this);
        auto asking = keyring_->read(key);
        const KeyringAnswer answer = co_await asking;
        if (!guard) co_return SecureRead::unreadable();
        switch (answer.status) {
            case KeyringStatus::ok:
                // A value found without a note is recorded as in the keyring, so later reads no
                // longer fall back to the file.
                if (place == Place::unknown) guard->notePlace(key, Place::keyring);
                co_return SecureRead::valueOf(answer.value);
            // Not found with no note falls through to the file.
            case KeyringStatus::notFound:
                if (place == Place::keyring) co_return missingFromItsPlace(key, "keyring");
                break;
            // Unavailable with no note marks the keyring away and also falls through to the file.
            case KeyringStatus::unavailable:
                if (place == Place::keyring) co_return keyringCannotGive(key, answer);
                guard->noteKeyringAway(answer);
                break;
            case KeyringStatus::failed:
                co_return keyringCannotGive(key, answer);
        }
    }
    // Not noted anywhere: an earlier version may have left it in the file.
    const SecureRead found = file_->readEntryNow(key);
    // Example: a key with no note, absent from the keyring but present in the file, is noted as
    // file so the next read goes straight there.
    if (found.status == SecureRead::Status::found) notePlace(key, Place::file);
    co_return found;
}

QCoro::Task<bool> KeychainSecureStore::write(QString key, QString value) {
    // The place before the write decides whether a file copy has to be cleared.
    const Place before = placeOf(key);
    if (!keyringAway_) {
        QPointer<KeychainSecureStore> guard(this);
        auto writing = keyring_->write(key, value);
        const KeyringAnswer answer = co_await writing;
        if (!guard) co_return false;
        if (answer.status == KeyringStatus::ok) {
            notePlace(key, Place::keyring);
            // An older value in the file must not come back if the note is ever lost.
            if (before != Place::keyring) file_->removeNow(key);
            co_return true;
        }
        if (answer.status != KeyringStatus::unavailable) {
            qCWarning(lcAuth).noquote() << "[SecureStore] cannot write" << key << "to the keyring:" << answer.reason;
            co_return false;
        }
        noteKeyringAway(answer);
    }
    // Reached when the keyring was already away or answered unavailable just now.
    if (!file_->writeNow(key, value)) co_return false;
    // From now on the file holds it, also when the keyring holds an older value it cannot be asked to forget.
    notePlace(key, Place::file);
    co_return true;
}

QCoro::Task<bool> KeychainSecureStore::remove(QString key) {
    const Place place = placeOf(key);
    // Whether the keyring is known to hold no value for the key afterwards.
    bool keyringClear = place == Place::file;
    // The keyring is asked unless the note is file, or the key has no note and the keyring is
    // away; a removed note asks again even when it is away.
    if (!keyringClear && (place != Place::unknown || !keyringAway_)) {
        QPointer<KeychainSecureStore> guard(this);
        auto removing = keyring_->remove(key);
        const KeyringAnswer answer = co_await removing;
        if (!guard) co_return false;
        keyringClear = answer.status == KeyringStatus::ok || answer.status == KeyringStatus::notFound;
        if (answer.status == KeyringStatus::unavailable)
            noteKeyringAway(answer);
        else if (!keyringClear)
            qCWarning(lcAuth).noquote() << "[SecureStore] cannot remove" << key << "from the keyring:" << answer.reason;
    }
    // The file is cleared in every case; if that fails, the note is left as it was and the removal
    // reports failure.
    if (!file_->removeNow(key)) co_return false;
    // What the keyring may still hold is never read again, and is deleted there once the keyring answers.
    notePlace(key, keyringClear ? Place::unknown : Place::removed);
    co_return true;
}

}  // namespace tovaka
