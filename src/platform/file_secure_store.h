#pragma once

#include <QJsonObject>
#include <optional>

#include "platform/secure_store.h"

namespace tovaka {

// Secrets in one file that only the user can open (folder 0700, file 0600), for systems without a
// keyring. Values are never logged.
class FileSecureStore : public SecureStore {
public:
    static QString folderIn(const QString& appDataFolder);

    explicit FileSecureStore(QString folderPath);

    QString folderPath() const { return folderPath_; }
    QString filePath() const;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;
    QCoro::Task<SecureRead> readEntry(QString key) override;

    // The same operations, done at once.
    std::optional<QString> readNow(const QString& key) const;
    SecureRead readEntryNow(const QString& key) const;
    bool writeNow(const QString& key, const QString& value);
    bool removeNow(const QString& key);

private:
    // Nothing when the file exists but cannot be read as a store.
    std::optional<QJsonObject> load() const;
    bool save(const QJsonObject& values);

    QString folderPath_;
};

}  // namespace tovaka
