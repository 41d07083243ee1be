#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace tovaka {

class AssetBundle;

// Where the built-in effect sounds lie: the sound "sounds/x.mp3" is the asset "assets/sounds/x.mp3". A player
// needs a file, so only a bundle of files can give one; any other bundle leaves the effects silent.
struct EffectSoundFiles {
    static QString assetKeyOf(const QString& soundKey);
    // The bundle must outlive the resolver.
    static std::function<std::optional<QString>(const QString& soundKey)> in(const AssetBundle& assets);
};

}  // namespace tovaka
