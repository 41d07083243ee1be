/*
 * Moves the media files that board tiles name between this device and the backend during sync. On
 * push, pushMediaForTiles walks the tiles in order: it blanks local-only photo paths through the
 * hooks, then uploads own pictures and recordings through uploadRef, which reuses the id the
 * caller's media id map holds for a path or draws a new uuid, and it writes the remote prefix plus
 * the stored id in place of the path. On pull, pullMediaForTiles drops paths outside the synced
 * media folders and restores local-only photos, then resolveRemoteRef turns remote references into
 * local files, reusing a file already on disk before downloading. A missing or refused file falls
 * back to a default picture or to speech, so the tile keeps its word.
 */
#include "data/services/board_sync_media.h"

#include <QByteArray>

#include "core/util/describe_error.h"
#include "data/services/media_path_resolver.h"
#include "data/services/media_storage_service.h"
#include "data/services/tovaka_api_client.h"
#include "domain/repositories/aac_image_provider.h"
#include "platform/uuid_generator.h"

namespace tovaka {

namespace {

// The test is case-sensitive; only references that begin exactly with the prefix count as remote.
bool isRemote(const QString& reference) { return reference.startsWith(QLatin1String(BoardSyncMedia::kRemotePrefix)); }

QString folderOf(BoardSyncMedia::Kind kind) {
    return kind == BoardSyncMedia::Kind::picture ? QStringLiteral("media/images") : QStringLiteral("media/audio");
}

// Downloaded files sit in the same folders as local ones under a "remote-" name, e.g. id "abc",
// picture, ".png" gives "media/images/remote-abc.png".
QString remoteFilePath(const QString& id, BoardSyncMedia::Kind kind, const QString& extension) {
    return folderOf(kind) + QStringLiteral("/remote-") + id + extension;
}

// The order in which findExistingRemoteFile probes for a copy already on disk; the first existing
// file wins.
QStringList knownExtensions(BoardSyncMedia::Kind kind) {
    if (kind == BoardSyncMedia::Kind::picture)
        return {QStringLiteral(".jpg"), QStringLiteral(".png"), QStringLiteral(".bin")};
    return {QStringLiteral(".wav"), QStringLiteral(".m4a"), QStringLiteral(".bin")};
}

// These actions follow navigationBoardId, so remapKeyboardSentinel turns them into addWord when it
// has to clear that id.
bool isNavigationAction(TileAction action) {
    return action == TileAction::navigate || action == TileAction::navigateAndReturn ||
           action == TileAction::loadDynamicRow;
}

QString mediaLine(const char* text) { return QString::fromUtf8(text); }

// The files a synced board may carry from and to this device: pictures and recordings taken or downloaded
// here, and saved web images. Never the photos of camera tiles (they stay on the device), never the media of
// inspected boards (another account's), and nothing else of the app data folder: a tile is written by
// whichever account last pushed its board, and its paths name whatever that account chose.
const QStringList& syncMediaFolders() {
    static const QStringList folders{QStringLiteral("media/images"), QStringLiteral("media/audio"),
                                     QStringLiteral("media/pixabay")};
    return folders;
}

// A path as this device writes one: relative, "/" separators, no "." or ".." part, inside the synced folders.
bool isOwnMediaPath(const QString& reference) {
    // Equality with the resolver's normalized form is the test, so a reference is accepted only
    // when the resolver would leave it unchanged inside the synced folders.
    return MediaPathResolver::normalizeInside(reference, syncMediaFolders()) == reference;
}

// A reference chosen by another account, fit for one log line.
QString loggedReference(const QString& reference) {
    constexpr qsizetype kShown = 120;
    QString shown;
    // Control characters and DEL become '?', so a string chosen by another account cannot split or
    // forge log lines; a 200-character reference shows as its first 120 characters plus "...", in
    // quotes.
    for (QChar c : reference.left(kShown)) shown += (c.unicode() < 0x20 || c.unicode() == 0x7f) ? u'?' : c;
    if (reference.size() > kShown) shown += QStringLiteral("...");
    return u'"' + shown + u'"';
}

// True only for a non-empty path that is not a remote reference; remote references are resolved
// later instead of being checked as file paths.
bool namesFile(const std::optional<QString>& path) { return path && !path->isEmpty() && !isRemote(*path); }

}  // namespace

BoardSyncMedia::BoardSyncMedia(BoardSyncContext& context) : context_(context) {}

// Matching is case-insensitive, and every other ending, ".jpg" and no extension included, is sent
// as image/jpeg.
QString BoardSyncMedia::imageContentType(const QString& path) {
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".png"))) return QStringLiteral("image/png");
    if (lower.endsWith(QLatin1String(".webp"))) return QStringLiteral("image/webp");
    if (lower.endsWith(QLatin1String(".gif"))) return QStringLiteral("image/gif");
    return QStringLiteral("image/jpeg");
}

QString BoardSyncMedia::audioContentType(const QString& path) {
    const QString lower = path.toLower();
    // An ".mp4" file is also sent as audio/mp4; unknown endings go as application/octet-stream.
    if (lower.endsWith(QLatin1String(".wav"))) return QStringLiteral("audio/wav");
    if (lower.endsWith(QLatin1String(".m4a")) || lower.endsWith(QLatin1String(".mp4")))
        return QStringLiteral("audio/mp4");
    return QStringLiteral("application/octet-stream");
}

QString BoardSyncMedia::extForContentType(const QString& contentType, Kind kind) {
    const QString lower = contentType.toLower();
    // Substring checks run in this order, so "image/jpeg" gives ".jpg", "audio/x-wav" gives ".wav"
    // and "audio/aac" gives ".m4a"; an unmatched type gives ".jpg" for a picture and ".bin" for a
    // recording.
    if (lower.contains(QLatin1String("jpeg")) || lower.contains(QLatin1String("jpg"))) return QStringLiteral(".jpg");
    if (lower.contains(QLatin1String("png"))) return QStringLiteral(".png");
    if (lower.contains(QLatin1String("wav"))) return QStringLiteral(".wav");
    if (lower.contains(QLatin1String("m4a")) || lower.contains(QLatin1String("mp4")) ||
        lower.contains(QLatin1String("aac")))
        return QStringLiteral(".m4a");
    return kind == Kind::picture ? QStringLiteral(".jpg") : QStringLiteral(".bin");
}

std::vector<TileEntity> BoardSyncMedia::remapKeyboardSentinel(std::vector<TileEntity> tiles,
                                                              const std::optional<QString>& localKeyboardId) {
    const QString sentinel = QString::fromLatin1(BoardSyncService::kKeyboardSentinel);
    for (TileEntity& tile : tiles) {
        // Only tiles that target the sentinel change; every other tile passes through as it is.
        if (tile.navigationBoardId != sentinel) continue;
        if (localKeyboardId) {
            tile = tile.copyWith({.navigationBoardId = *localKeyboardId});
            continue;
        }
        // Without a local keyboard board the target is cleared, and a navigating tile becomes a
        // plain addWord tile; a tile with any other action keeps that action.
        TileEntity::Changes changes{.navigationBoardId = nullptr};
        if (isNavigationAction(tile.tileAction)) changes.tileAction = TileAction::addWord;
        tile = tile.copyWith(changes);
    }
    return tiles;
}

// --- Upload ---------------------------------------------------------------------------------------------------

QCoro::Task<std::optional<std::vector<TileEntity>>> BoardSyncMedia::pushMediaForTiles(TileList tiles,
                                                                                      BoardSyncContext::MediaIdMap& map,
                                                                                      bool& mapChanged,
                                                                                      std::optional<QString> ownerId) {
    std::vector<TileEntity> sent;
    sent.reserve(tiles.size());
    for (const auto& original : tiles) {
        // Asked afresh for every tile: deps() ends the run once the service is gone, whose hooks reach it.
        const LocalOnlyHooks& hooks = context_.deps().localOnly;
        TileEntity tile = *original;
        // Local-only photos never leave the device.
        if (hooks.isLocalOnlyMediaPath && !tile.imagePath.isEmpty() && hooks.isLocalOnlyMediaPath(tile.imagePath))
            tile = tile.copyWith({.imagePath = QString()});

        // Only custom and AI-generated pictures name a file to upload; paths of other image
        // sources go out unchanged.
        const bool ownPicture = tile.imageSource == ImageSource::custom || tile.imageSource == ImageSource::aiGenerated;
        if (ownPicture && !tile.imagePath.isEmpty()) {
            QCoro::Task<std::optional<QString>> uploading =
                uploadRef(imageContentType(tile.imagePath), tile.imagePath, map, mapChanged, ownerId);
            const std::optional<QString> reference = co_await uploading;
            // One failed upload ends the whole call with nothing, so the caller does not send the
            // board; ids that earlier tiles already put into the map stay there.
            if (!reference) co_return std::nullopt;
            // An empty reference means the file was missing or refused: the tile takes the default
            // picture for its word under the arasaac source, or loses its picture when there is
            // none.
            if (reference->isEmpty()) {
                QCoro::Task<std::optional<QString>> lookup = defaultImageFor(tile);
                const std::optional<QString> fallback = co_await lookup;
                if (fallback)
                    tile = tile.copyWith({.imageSource = ImageSource::arasaac, .imagePath = *fallback});
                else
                    tile = tile.copyWith({.imagePath = QString()});
            } else {
                tile = tile.copyWith({.imagePath = *reference});
            }
        }

        // Only a recording names a file; a custom sound's path holds the text to speak and goes out as it is.
        if (tile.soundSource == SoundSource::recorded && tile.soundPath && !tile.soundPath->isEmpty()) {
            const QString soundPath = *tile.soundPath;
            QCoro::Task<std::optional<QString>> uploading =
                uploadRef(audioContentType(soundPath), soundPath, map, mapChanged, ownerId);
            const std::optional<QString> reference = co_await uploading;
            if (!reference) co_return std::nullopt;
            // A recording that could not be read turns the tile into plain speech with no sound
            // path.
            if (reference->isEmpty())
                tile = tile.copyWith({.soundSource = SoundSource::tts, .soundPath = nullptr});
            else
                tile = tile.copyWith({.soundPath = *reference});
        }
        sent.push_back(std::move(tile));
    }
    co_return sent;
}

QCoro::Task<std::optional<QString>> BoardSyncMedia::uploadRef(QString contentType, QString reference,
                                                              BoardSyncContext::MediaIdMap& map, bool& mapChanged,
                                                              std::optional<QString> ownerId) {
    // An already remote reference is returned unchanged, so a tile that was pulled and is pushed
    // again is not uploaded a second time.
    if (isRemote(reference)) co_return reference;
    // The path is refused before any read, so a path that another account wrote never causes a
    // file outside the synced media folders to be read and uploaded.
    if (!isOwnMediaPath(reference)) {
        BoardSyncContext::warn(mediaLine("[Sync] media reference refused (no file of the media folders): ") +
                               loggedReference(reference) + mediaLine(" — pushing without it"));
        co_return QString();
    }
    try {
        const std::optional<QByteArray> bytes = context_.deps().media.readMediaBytes(reference);
        if (!bytes) {
            BoardSyncContext::warn(mediaLine("[Sync] media file missing: ") + reference +
                                   mediaLine(" — pushing without it"));
            co_return QString();
        }
        // A path already in the map reuses its id, so pushing the same file again asks the backend
        // to store it under the same id; a new path gets a fresh uuid.
        const QString chosen = map.contains(reference) ? map.value(reference) : context_.deps().uuids.newUuid();
        QCoro::Task<BoardSyncContext::Json> uploading =
            context_.deps().api.uploadMedia(*bytes, contentType, chosen, ownerId);
        const BoardSyncContext::Json reply = co_await uploading;
        const QString stored = BoardSyncContext::textOf(reply, "id").value_or(chosen);
        if (!map.contains(reference) || map.value(reference) != stored) {
            map.insert(reference, stored);
            mapChanged = true;
        }
        co_return QString::fromLatin1(kRemotePrefix) + stored;
    } catch (...) {
        BoardSyncContext::warn(mediaLine("[Sync] uploadMedia failed for ") + reference + mediaLine(": ") +
                               describeError(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> BoardSyncMedia::defaultImageFor(TileEntity tile) {
    AacImageProvider* provider = context_.deps().imageProvider;
    // Without an image provider there is no fallback picture.
    if (!provider) co_return std::nullopt;
    try {
        QCoro::Task<QString> lookup = provider->getImagePath(tile.wordHebrew, storedName(tile.wordCategory));
        const QString path = co_await lookup;
        // Only a non-empty path under "assets/" is accepted as a fallback; any other result counts
        // as none.
        if (!path.isEmpty() && path.startsWith(QLatin1String("assets/"))) co_return path;
    } catch (...) {
        BoardSyncContext::warn(mediaLine("[Sync] default-image lookup failed for \"") + tile.wordHebrew +
                               mediaLine("\": ") + describeError(std::current_exception()));
    }
    co_return std::nullopt;
}

// --- Download -------------------------------------------------------------------------------------------------

TileEntity BoardSyncMedia::restoreLocalOnlyMedia(TileEntity tile) const {
    const LocalOnlyHooks& hooks = context_.deps().localOnly;
    // Without the hook the tile comes back unchanged.
    if (!hooks.restoreLocalOnlyMedia) return tile;
    try {
        return hooks.restoreLocalOnlyMedia(tile);
    } catch (...) {
        return tile;  // a photo that cannot be restored never fails the pull
    }
}

QCoro::Task<TileEntity> BoardSyncMedia::dropForeignPaths(TileEntity tile) {
    const bool filePicture = tile.imageSource == ImageSource::custom || tile.imageSource == ImageSource::aiGenerated;
    // Only file-backed pictures are checked; a foreign path is logged and replaced by the default
    // picture, or by no picture, just as a missing file is on push.
    if (filePicture && namesFile(tile.imagePath) && !isOwnMediaPath(tile.imagePath)) {
        BoardSyncContext::warn(mediaLine("[Sync] pulled picture path dropped (no file of the media folders): ") +
                               loggedReference(tile.imagePath) + mediaLine(" in tile ") + tile.id);
        QCoro::Task<std::optional<QString>> lookup = defaultImageFor(tile);
        const std::optional<QString> fallback = co_await lookup;
        if (fallback)
            tile = tile.copyWith({.imageSource = ImageSource::arasaac, .imagePath = *fallback});
        else
            tile = tile.copyWith({.imagePath = QString()});
    }
    // A custom sound's path holds the text to speak; any other names a recording.
    if (tile.soundSource != SoundSource::custom && namesFile(tile.soundPath) && !isOwnMediaPath(*tile.soundPath)) {
        BoardSyncContext::warn(mediaLine("[Sync] pulled recording path dropped (no file of the media folders): ") +
                               loggedReference(*tile.soundPath) + mediaLine(" in tile ") + tile.id);
        // A foreign recording path is cleared and the tile falls back to speech.
        tile = tile.copyWith({.soundSource = SoundSource::tts, .soundPath = nullptr});
    }
    co_return tile;
}

QCoro::Task<std::vector<TileEntity>> BoardSyncMedia::pullMediaForTiles(std::vector<TileEntity> tiles) {
    QHash<QString, QString> cache;  // one board's references, each fetched at most once
    for (TileEntity& tile : tiles) {
        // Before the local-only photo comes back: that path is this device's own, not the sender's.
        QCoro::Task<TileEntity> checking = dropForeignPaths(tile);
        tile = co_await checking;
        // Runs after dropForeignPaths, so a restored local-only photo path is never checked as a
        // sender's path.
        tile = restoreLocalOnlyMedia(tile);
        // A remote picture reference is resolved whatever the image source; when the resolve
        // fails, the tile keeps its remote reference.
        if (isRemote(tile.imagePath)) {
            QCoro::Task<std::optional<QString>> resolving = resolveRemoteRef(tile.imagePath, Kind::picture, cache);
            const std::optional<QString> local = co_await resolving;
            if (local) tile = tile.copyWith({.imagePath = *local});
        }
        // A custom sound's path is text to speak, so it is never resolved as media.
        if (tile.soundSource != SoundSource::custom && tile.soundPath && isRemote(*tile.soundPath)) {
            QCoro::Task<std::optional<QString>> resolving = resolveRemoteRef(*tile.soundPath, Kind::recording, cache);
            const std::optional<QString> local = co_await resolving;
            if (local) tile = tile.copyWith({.soundPath = *local});
        }
    }
    co_return tiles;
}

std::optional<QString> BoardSyncMedia::findExistingRemoteFile(const QString& id, Kind kind) const {
    // Probes each known extension in order and returns the first path for which the media service
    // reports an existing file.
    for (const QString& extension : knownExtensions(kind)) {
        const QString path = remoteFilePath(id, kind, extension);
        if (context_.deps().media.remoteMediaFileExists(path)) return path;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> BoardSyncMedia::resolveRemoteRef(QString reference, Kind kind,
                                                                     QHash<QString, QString>& cache) {
    // Only successful resolves are cached, so a reference that failed is tried again for every
    // tile that names it.
    if (cache.contains(reference)) co_return cache.value(reference);
    const QString id = reference.mid(static_cast<qsizetype>(qstrlen(kRemotePrefix)));
    // The id becomes a file name and an address segment: anything but a plain id stays remote.
    if (!BoardSyncContext::isSafeId(id)) {
        BoardSyncContext::warn(
            mediaLine("[Sync] media id refused (not a plain id); the tile keeps its remote reference"));
        co_return std::nullopt;
    }
    try {
        // A copy already on disk from an earlier pull is reused without a request, and it is
        // cached for the other tiles of the board.
        if (const std::optional<QString> existing = findExistingRemoteFile(id, kind)) {
            cache.insert(reference, *existing);
            co_return existing;
        }
        QCoro::Task<MediaDownload> downloading = context_.deps().api.downloadMedia(id);
        const MediaDownload download = co_await downloading;
        // The extension follows the reply's content type, e.g. "image/png" for a picture gives
        // "media/images/remote-abc.png"; the path that saveRemoteMediaBytes returns, not the one
        // computed here, goes into the cache and the tile.
        const QString path = remoteFilePath(id, kind, extForContentType(download.contentType, kind));
        const QString stored = context_.deps().media.saveRemoteMediaBytes(path, download.bytes);
        cache.insert(reference, stored);
        co_return stored;
    } catch (...) {
        // A failed download or save is logged and gives nothing, so the tile keeps its remote
        // reference.
        BoardSyncContext::warn(mediaLine("[Sync] downloadMedia failed for ") + id + mediaLine(": ") +
                               describeError(std::current_exception()));
    }
    co_return std::nullopt;
}

}  // namespace tovaka
