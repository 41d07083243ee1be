/*
 * Lists installed image packs under "<app data>/packs" and finds image files inside them, reading
 * the disk again on every call. installedVersions walks the pack folders in name order, reads each
 * pack.json through readManifest and keeps the manifest's own id and version. imagePath locates
 * one pack folder and tries the manifest's image entry before two fixed file names. Every path is
 * built through MediaPathResolver, first rooted at the packs folder and then at the pack folder. A
 * missing or unparsable manifest becomes a non-object value, so callers only need one is_object
 * check.
 */
#include "data/services/pack_download_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <climits>
#include <nlohmann/json.hpp>

#include "core/util/json_int.h"
#include "core/util/json_parse.h"
#include "data/services/media_path_resolver.h"
#include "domain/models/pack_id.h"

namespace tovaka {

namespace {

const QString kManifest = QStringLiteral("pack.json");

// The manifest as a JSON object, or a non-object value when it is missing or unreadable.
nlohmann::ordered_json readManifest(const std::optional<QString>& path) {
    // A path the resolver refused arrives as nothing, and a path that is not a regular file also
    // yields null, so both look like a missing manifest.
    if (!path) return nullptr;
    QFile file(*path);
    if (!QFileInfo(*path).isFile() || !file.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray bytes = file.readAll();
    return parseJsonOrDiscarded(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// The manifest's relative path of an image, collapsed; nothing unless it stays inside the pack folder.
std::optional<QString> manifestImagePath(const nlohmann::ordered_json& manifest, int imageId) {
    if (!manifest.is_object()) return std::nullopt;
    const auto images = manifest.find("images");
    if (images == manifest.end() || !images->is_object()) return std::nullopt;
    const auto entry = images->find(std::to_string(imageId));
    if (entry == images->end() || !entry->is_string()) return std::nullopt;
    // Backslashes become slashes so that an entry such as "img\\3.png" resolves like "img/3.png";
    // empty, absolute and rooted entries are refused.
    const QString raw = QString::fromStdString(entry->get<std::string>()).replace(u'\\', u'/');
    if (raw.isEmpty() || QDir::isAbsolutePath(raw) || raw.startsWith(u'/')) return std::nullopt;
    // cleanPath collapses "a/../b" to "b"; "a/../../x" becomes "../x" and "a/.." becomes ".", and
    // both are refused by the next check.
    const QString cleaned = QDir::cleanPath(raw);
    if (cleaned.startsWith(QLatin1String("..")) || cleaned == QLatin1String(".")) return std::nullopt;
    return cleaned;
}

// Only an existing regular file counts; a directory at that path gives nothing, so imagePath moves
// on to its next fallback.
std::optional<QString> existingFile(const MediaPathResolver& packFolder, const QString& relative) {
    const std::optional<QString> path = packFolder.resolve(relative);
    if (path && QFileInfo(*path).isFile()) return path;
    return std::nullopt;
}

}  // namespace

PackDownloadService::PackDownloadService(std::function<QString()> appDataFolder)
    : appDataFolder_(std::move(appDataFolder)) {}

QString PackDownloadService::packsDirectory() const {
    // appDataFolder_ runs on every call, so a changed folder is picked up and a throw from it
    // reaches the caller.
    return QDir::cleanPath(QDir(appDataFolder_()).absoluteFilePath(QStringLiteral("packs")));
}

QMap<QString, int> PackDownloadService::installedVersions() const {
    QMap<QString, int> versions;
    const QString root = packsDirectory();
    const QDir packs(root);
    if (!packs.exists()) return versions;
    const MediaPathResolver resolver(root);
    // The list is sorted by name, so when two folders carry manifests with the same pack_id, the
    // later folder name overwrites the earlier in the map.
    const QStringList names = packs.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        if (!isValidPackId(name)) continue;
        // Resolved against the packs root, so the folder name alone decides where the manifest is
        // read from.
        const nlohmann::ordered_json manifest = readManifest(resolver.resolve(name + u'/' + kManifest));
        if (!manifest.is_object()) continue;
        const auto packId = manifest.find("pack_id");
        const auto version = manifest.find("version");
        if (packId == manifest.end() || !packId->is_string() || version == manifest.end()) continue;
        const QString id = QString::fromStdString(packId->get<std::string>());
        const std::optional<int> number = jsonIntValue(*version);
        // The manifest id is checked on its own because it need not equal the folder name; the map
        // is keyed by the manifest id.
        if (!isValidPackId(id) || !number) continue;
        versions.insert(id, *number);
    }
    return versions;
}

std::optional<QString> PackDownloadService::imagePath(const QString& packId, int imageId) const {
    if (!isValidPackId(packId)) return std::nullopt;
    const QString root = packsDirectory();
    // The folder must exist as a directory; a second resolver rooted at it then confines the
    // manifest's image paths to this pack.
    const std::optional<QString> folder = MediaPathResolver(root).resolve(packId);
    if (!folder || !QFileInfo(*folder).isDir()) return std::nullopt;
    const MediaPathResolver pack(*folder);

    const nlohmann::ordered_json manifest = readManifest(pack.resolve(kManifest));
    // A manifest entry whose file is missing does not end the search; the fixed names are still
    // tried.
    if (const std::optional<QString> relative = manifestImagePath(manifest, imageId)) {
        if (auto file = existingFile(pack, *relative)) return file;
    }
    // For imageId 7 this tries "7.png", then "images/7.png".
    const QString fileName = QString::number(imageId) + QStringLiteral(".png");
    if (auto file = existingFile(pack, fileName)) return file;
    return existingFile(pack, QStringLiteral("images/") + fileName);
}

}  // namespace tovaka
