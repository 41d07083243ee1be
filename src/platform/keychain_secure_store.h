#pragma once

#include <QObject>
#include <memory>

#include "platform/file_secure_store.h"
#include "platform/keyring.h"
#include "platform/preferences.h"
#include "platform/secure_store.h"

namespace tovaka {

// Secrets in the system keyring, or, where no keyring runs, in the owner-only file store. Whether a keyring
// answers may change from one start to the next (a session without its secret service, a keyring installed
// later), so each key's place is noted when it is written or first found, and the key is read from that place
// only: a value the place cannot give is unreadable, never "nothing" (a lock code that reads as nothing would
// open the lock).
class KeychainSecureStore : public QObject, public SecureStore {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "tovaka";
    static constexpr const char* kInKeyring = "keyring";
    static constexpr const char* kInFile = "file";
    // Removed while the keyring could not be reached to delete it: what it may still hold is never given out.
    static constexpr const char* kRemoved = "removed";

    // The file that notes where each key's value lives. Plain text: it holds no secret.
    static QString placesFileIn(const QString& appDataFolder);

    // `places` keeps, per key, kInKeyring, kInFile or kRemoved.
    KeychainSecureStore(std::unique_ptr<Keyring> keyring, std::unique_ptr<FileSecureStore> file,
                        std::unique_ptr<Preferences> places, QObject* parent = nullptr);
    ~KeychainSecureStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;
    QCoro::Task<SecureRead> readEntry(QString key) override;

private:
    enum class Place { unknown, keyring, file, removed };

    Place placeOf(const QString& key) const;
    void notePlace(const QString& key, Place place);
    void noteKeyringAway(const KeyringAnswer& answer);

    std::unique_ptr<Keyring> keyring_;
    std::unique_ptr<FileSecureStore> file_;
    std::unique_ptr<Preferences> places_;
    // Set once a keyring call of this run found no keyring: new values go to the file without asking again.
    bool keyringAway_ = false;
};

}  // namespace tovaka
