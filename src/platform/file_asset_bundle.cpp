#include "platform/file_asset_bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tovaka {

FileAssetBundle::FileAssetBundle(QString rootFolder) : rootFolder_(std::move(rootFolder)) {}

bool FileAssetBundle::isValidKey(const QString& key) {
    if (key.isEmpty()) return false;
    // ".." anywhere, not only as a whole segment: no legitimate asset needs it. A colon would make a drive
    // letter or a resource scheme on some platforms.
    if (key.contains(QLatin1String("..")) || key.contains(QLatin1Char('\\')) || key.contains(QLatin1Char(':')) ||
        key.contains(QChar(u'\0')))
        return false;
    // A leading or trailing "/" or "//" shows up as an empty segment.
    for (const QStringView segment : QStringView(key).split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".")) return false;
    }
    return true;
}

std::optional<QString> FileAssetBundle::filePathFor(const QString& key) const {
    if (!isValidKey(key)) return std::nullopt;
    // Plain concatenation: the key is already known to be relative and clean. Symbolic links below the root
    // are followed on purpose (the build tree links the asset folder in).
    return QDir(rootFolder_).path() + QLatin1Char('/') + key;
}

std::optional<QByteArray> FileAssetBundle::readBytes(const QString& key) const {
    const std::optional<QString> path = filePathFor(key);
    if (!path || !QFileInfo(*path).isFile()) return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

bool FileAssetBundle::exists(const QString& key) const {
    const std::optional<QString> path = filePathFor(key);
    return path && QFileInfo(*path).isFile();
}

}  // namespace tovaka
