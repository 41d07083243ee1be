#pragma once

#include "platform/asset_bundle.h"

namespace tovaka {

// Assets as files below a root folder: key "assets/data/x.json" is "<root>/assets/data/x.json".
// Keys come from data files, so only plain relative keys are accepted; anything that could name a file
// outside the root is refused as if the asset did not exist.
class FileAssetBundle : public AssetBundle {
public:
    explicit FileAssetBundle(QString rootFolder);

    QString rootFolder() const { return rootFolder_; }

    // Segments separated by "/", none empty, no "..", no backslash, colon or NUL, not absolute.
    static bool isValidKey(const QString& key);
    // The file a valid key maps to; nothing for a refused key.
    std::optional<QString> filePathFor(const QString& key) const;

    std::optional<QByteArray> readBytes(const QString& key) const override;
    bool exists(const QString& key) const override;

private:
    QString rootFolder_;
};

}  // namespace tovaka
