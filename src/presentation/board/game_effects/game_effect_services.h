#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "domain/entities/tile_entity.h"

class QWidget;

namespace tovaka {

class AudioPlayer;
class EffectHaptics;
class FrameTicker;

// What the effect views need from outside. Everything is optional: without a ticker the host beats on a
// timer, without seeds each run draws an unpredictable one, and the effects go on silently, without haptics
// and without pictures where a service is missing.
struct GameEffectServices {
    FrameTicker* ticker = nullptr;
    // The seed of each effect run's random source.
    std::function<std::uint32_t()> seeds{};
    EffectHaptics* haptics = nullptr;
    // A sound player of the effect's own (not the board's shared one).
    std::function<std::unique_ptr<AudioPlayer>()> createSoundPlayer{};
    // The playable file of a built-in sound such as "sounds/drumroll.mp3"; nothing when there is none.
    std::function<std::optional<QString>(const QString& soundKey)> soundFile{};
    // A new view of the tile's still picture, without parent.
    std::function<QWidget*(const TileEntity& tile)> tilePicture{};
};

}  // namespace tovaka
