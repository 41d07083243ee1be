#pragma once

#include <QObject>
#include <memory>

#include "platform/file_secure_store.h"
#include "platform/secure_store.h"

namespace QKeychain {
class Job;
}

namespace tovaka {

// Secrets in the system keyring. When the first call finds no keyring running, every call from then on
// goes to the owner-only file store instead.
class KeychainSecureStore : public QObject, public SecureStore {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "tovaka";

    KeychainSecureStore(QString serviceName, std::unique_ptr<FileSecureStore> fallback, QObject* parent = nullptr);
    ~KeychainSecureStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;
    QCoro::Task<SecureRead> readEntry(QString key) override;

private:
    enum class Backend { Undecided, Keyring, File };

    // Decides the backend from a keyring answer. True when the call must go to the file store.
    bool fallBackAfter(const QKeychain::Job& job);

    QString serviceName_;
    std::unique_ptr<FileSecureStore> fallback_;
    Backend backend_ = Backend::Undecided;
};

}  // namespace tovaka
