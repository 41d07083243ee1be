/*
 * Turns effect sound keys into file paths, as an optional, through a resolver over an asset
 * bundle.
 */
#include "presentation/board/game_effects/effect_sound_files.h"

#include "platform/file_asset_bundle.h"

namespace tovaka {

QString EffectSoundFiles::assetKeyOf(const QString& soundKey) { return QStringLiteral("assets/") + soundKey; }

std::function<std::optional<QString>(const QString&)> EffectSoundFiles::in(const AssetBundle& assets) {
    // Null for any bundle that is not a FileAssetBundle, and then every lookup gives nothing.
    const auto* files = dynamic_cast<const FileAssetBundle*>(&assets);
    // Captures the pointer, not a copy of the bundle.
    return [files](const QString& soundKey) -> std::optional<QString> {
        if (!files) return std::nullopt;
        const QString key = assetKeyOf(soundKey);
        if (!files->exists(key)) return std::nullopt;
        return files->filePathFor(key);
    };
}

}  // namespace tovaka
