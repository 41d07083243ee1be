/*
 * Keeps at most one device-only photo per camera tile under media/local_only/<tileId>/, and finds
 * it again later. Every path passes through a MediaPathResolver confined to that folder, so a
 * reference or link leading anywhere else is refused. The tile id is checked as a safe id first,
 * because it becomes a folder name. Saving empties the tile's folder and copies the new file under
 * a fresh uuid name; finding returns the first file by name; restoring puts that file back on a
 * camera tile that has no picture.
 */
#include "data/services/local_only_media.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/services/media_path_resolver.h"
#include "data/services/media_storage_service.h"
#include "platform/uuid_generator.h"

namespace tovaka {

namespace {

const QString kFolder = QStringLiteral("media/local_only");
// kPrefix matches relative paths. kInnerPrefix matches absolute ones that hold the folder inside
// them: "C:\data\media\local_only\t1\a.jpg" matches once its backslashes are swapped.
const QString kPrefix = QStringLiteral("media/local_only/");
const QString kInnerPrefix = QStringLiteral("/media/local_only/");
QString folderOf(const QString& tileId) { return kFolder + u'/' + tileId; }
// Nothing of the app data folder but the photos' own folder is reached from here.
MediaPathResolver photoPaths(const QString& mediaRoot) { return MediaPathResolver(mediaRoot, {kFolder}); }

}  // namespace

bool isLocalOnlyMediaPath(const QString& path) {
    if (path.isEmpty()) return false;
    QString slashed = path;
    slashed.replace(u'\\', u'/');
    return slashed.startsWith(kPrefix) || slashed.contains(kInnerPrefix);
}

QString saveLocalOnlyPhoto(const QString& mediaRoot, UuidGenerator& uuids, const QString& sourcePath,
                           const QString& tileId) {
    if (!MediaPathResolver::isSafeId(tileId)) throw MediaPathException(QStringLiteral("refused tile id"));
    const MediaPathResolver resolver = photoPaths(mediaRoot);
    const std::optional<QString> folder = resolver.resolve(folderOf(tileId));
    if (!folder) throw MediaPathException(QStringLiteral("refused photo folder"));
    // An existing folder is emptied; a missing one is created together with its parents.
    if (QFileInfo(*folder).isDir()) {
        // One photo per tile. A link in the folder is removed itself, never what it points to.
        const QFileInfoList entries =
            QDir(*folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            // The first file that cannot be removed stops the save before any copy is made. Files
            // already removed stay removed.
            if (!QFile::remove(entry.absoluteFilePath())) {
                throw MediaStorageException(QStringLiteral("cannot delete the previous photo"));
            }
        }
    } else if (!QDir().mkpath(*folder)) {
        throw MediaStorageException(QStringLiteral("cannot create the photo folder"));
    }
    // A fresh uuid name never matches a file that was there before.
    const QString relative = folderOf(tileId) + u'/' + uuids.newUuid() + pictureExtensionOf(sourcePath);
    // The folder exists by now, so resolve checks the real path once more before the copy.
    const std::optional<QString> target = resolver.resolve(relative);
    if (!target) throw MediaPathException(QStringLiteral("refused photo path"));
    QFile source(sourcePath);
    // QFile::copy does not overwrite an existing target, and the fresh name means there is none.
    if (!source.copy(*target)) {
        throw MediaStorageException(QStringLiteral("cannot copy the file: ") + source.errorString());
    }
    return relative;
}

std::optional<QString> findLocalOnlyPhoto(const QString& mediaRoot, const QString& tileId) {
    if (!MediaPathResolver::isSafeId(tileId)) {
        qCWarning(lcMedia).noquote() << "[Sync] local-only photo lookup skipped: the tile id is not a safe id";
        return std::nullopt;
    }
    try {
        const MediaPathResolver resolver = photoPaths(mediaRoot);
        const std::optional<QString> folder = resolver.resolve(folderOf(tileId));
        if (!folder || !QFileInfo(*folder).isDir()) return std::nullopt;
        // Sorted by name, so when several files are present the first in name order wins. Hidden
        // files are not listed here, unlike in the delete.
        const QStringList names = QDir(*folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : names) {
            const QString relative = folderOf(tileId) + u'/' + name;
            // A link that leads out of the media root is not this tile's photo.
            if (resolver.resolve(relative)) return relative;
        }
    } catch (const std::exception& error) {
        qCWarning(lcMedia).noquote() << "[Sync] local-only photo lookup failed:" << describeError(error);
    }
    return std::nullopt;
}

TileEntity restoreLocalOnlyMedia(TileEntity tile, const QString& mediaRoot) {
    // Only a camera tile with an empty imagePath is changed; a tile that already has a picture is
    // returned as it came.
    if (tile.tileAction != TileAction::openCamera || !tile.imagePath.isEmpty()) return tile;
    try {
        const std::optional<QString> photo = findLocalOnlyPhoto(mediaRoot, tile.id);
        if (!photo) return tile;
        return tile.copyWith({.imageSource = ImageSource::custom, .imagePath = *photo});
    } catch (const std::exception& error) {
        qCWarning(lcMedia).noquote() << "[Sync] local-only photo not restored:" << describeError(error);
    }
    return tile;
}

TileEntity restoreLocalOnlyMedia(TileEntity tile, const MediaStorageService& media) {
    // Without an initialised storage there is no root to search.
    if (!media.isInitialized()) return tile;
    return restoreLocalOnlyMedia(std::move(tile), media.mediaRoot());
}

}  // namespace tovaka
