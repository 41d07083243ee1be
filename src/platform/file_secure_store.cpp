/*
 * Keeps string secrets as one compact JSON object in a single file, reloading the whole file on
 * every read and rewriting it on every change. The asynchronous methods only wrap the synchronous
 * *Now ones, so their work is done before the task completes. load tells a missing file (an empty
 * store) apart from an unreadable or damaged one (no result), and each caller treats that
 * difference its own way: reads report nothing or unreadable, writes start afresh, removals fail.
 */
#include "platform/file_secure_store.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QtDebug>

#include "core/util/log_categories.h"

namespace tovaka {

namespace {

// Owner-only access: 0700 for the folder, 0600 for the file.
constexpr QFileDevice::Permissions kFolderPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

}  // namespace

QString FileSecureStore::folderIn(const QString& appDataFolder) {
    return QDir(appDataFolder).filePath(QStringLiteral("secure_storage"));
}

FileSecureStore::FileSecureStore(QString folderPath) : folderPath_(std::move(folderPath)) {}

QString FileSecureStore::filePath() const { return QDir(folderPath_).filePath(QStringLiteral("secure_storage.json")); }

QCoro::Task<std::optional<QString>> FileSecureStore::read(QString key) { co_return readNow(key); }

QCoro::Task<bool> FileSecureStore::write(QString key, QString value) { co_return writeNow(key, value); }

QCoro::Task<bool> FileSecureStore::remove(QString key) { co_return removeNow(key); }

QCoro::Task<SecureRead> FileSecureStore::readEntry(QString key) { co_return readEntryNow(key); }

// A damaged file and a non-string value both read as nothing here; readEntryNow keeps them apart.
std::optional<QString> FileSecureStore::readNow(const QString& key) const {
    const auto values = load();
    if (!values) return std::nullopt;
    const QJsonValue value = values->value(key);
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

SecureRead FileSecureStore::readEntryNow(const QString& key) const {
    const auto values = load();
    if (!values) return SecureRead::unreadable();
    const QJsonValue value = values->value(key);
    // Only a key missing from a readable store counts as absent.
    if (value.isUndefined()) return SecureRead::nothing();
    // A value of another type was not written by this store: it cannot be read as a secret.
    if (!value.isString()) return SecureRead::unreadable();
    return SecureRead::valueOf(value.toString());
}

bool FileSecureStore::writeNow(const QString& key, const QString& value) {
    // An unreadable file holds nothing that could still be recovered; it is replaced.
    QJsonObject values = load().value_or(QJsonObject{});
    values.insert(key, value);
    return save(values);
}

bool FileSecureStore::removeNow(const QString& key) {
    // With no file there is nothing to remove, and no empty file is created.
    if (!QFile::exists(filePath())) return true;
    auto values = load();
    // Unlike writeNow, removal refuses to overwrite a damaged file and reports failure instead.
    if (!values) return false;
    if (!values->contains(key)) return true;
    values->remove(key);
    return save(*values);
}

std::optional<QJsonObject> FileSecureStore::load() const {
    QFile file(filePath());
    // A missing file is an empty store, not an error, so the first write can create it.
    if (!file.exists()) return QJsonObject{};
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcAuth).noquote() << "[SecureStore] cannot open the store file:" << file.errorString();
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcAuth).noquote() << "[SecureStore] the store file is damaged";
        return std::nullopt;
    }
    return document.object();
}

bool FileSecureStore::save(const QJsonObject& values) {
    // mkpath also succeeds when the folder already exists; the folder's permissions are set again
    // on every save.
    if (!QDir().mkpath(folderPath_) || !QFile::setPermissions(folderPath_, kFolderPermissions)) {
        qCWarning(lcAuth).noquote() << "[SecureStore] cannot prepare the store folder" << folderPath_;
        return false;
    }
    QSaveFile file(filePath());
    // Restrict the new file before a single byte of it is written.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kFilePermissions)) {
        qCWarning(lcAuth).noquote() << "[SecureStore] cannot write the store file:" << file.errorString();
        return false;
    }
    file.write(QJsonDocument(values).toJson(QJsonDocument::Compact));
    // commit replaces the file only when every step since open succeeded; otherwise the old file
    // stays.
    if (!file.commit()) {
        qCWarning(lcAuth).noquote() << "[SecureStore] cannot write the store file:" << file.errorString();
        return false;
    }
    return true;
}

}  // namespace tovaka
