#pragma once

#include <QMap>
#include <QString>
#include <functional>
#include <optional>

namespace tovaka {

// Finds the image packs installed on disk: "<app data>/packs/<pack id>/pack.json" with the pack's id and
// version, and optionally the files of its images. Keeps no state; every call reads the disk again.
// Nothing outside the packs folder is ever read: pack ids and manifest paths are checked, and links that
// lead out of the folder are refused.
class PackDownloadService {
public:
    // `appDataFolder` may throw; its failure reaches the caller of every operation.
    explicit PackDownloadService(std::function<QString()> appDataFolder);

    // "<app data>/packs"; not created.
    QString packsDirectory() const;
    // Manifest pack id to installed version; empty when the packs folder does not exist. Folders whose name
    // is no valid pack id (so also every name beginning with "."), unreadable manifests and manifests
    // without a valid text "pack_id" and an integer "version" are skipped.
    QMap<QString, int> installedVersions() const;
    // The absolute path of an existing file for the image: the manifest's "images" entry for the id, else
    // "<id>.png", else "images/<id>.png" in the pack folder. Nothing for an invalid pack id or no such file.
    std::optional<QString> imagePath(const QString& packId, int imageId) const;

private:
    std::function<QString()> appDataFolder_;
};

}  // namespace tovaka
