#pragma once

#include <QString>
#include <optional>

namespace tovaka {

class TovakaIdMap;

// The asset key of the own artwork with the given own pictogram id: "assets/images/tovaka/<id>.png".
QString tovakaImageAssetKey(int tovakaId);

// The ARASAAC id in a legacy picture path whose last folder is "arasaac" (any case) and whose file is that id
// followed by ".png", optionally followed by a query or fragment; nothing for any other path. A null path
// counts as empty.
std::optional<int> arasaacIdFromLegacyPath(const QString& path);

// The own id in a built-in own-artwork path "assets/images/tovaka/<id>.png"; nothing for any other path.
std::optional<int> ownIdFromArtworkPath(const QString& path);

// The own pictogram id of a picture from whatever identifiers a tile or record carries, or nothing.
// A mapped ARASAAC id wins, then the ARASAAC id of a legacy path, then the given own id or else the id of an
// own-artwork path, which a loaded map must know. Uses only what the map holds now: callers co_await
// TovakaIdMap::ensureLoaded() first.
std::optional<int> canonicalTovakaId(const TovakaIdMap& map, std::optional<int> arasaacId, std::optional<int> tovakaId,
                                     const QString& imagePath);

// The identifiers for effectiveTovakaId, to be given by name:
// effectiveTovakaId(map, {.arasaacId = tile.arasaacId, .imagePath = tile.imagePath}).
struct TovakaIdSources {
    std::optional<int> arasaacId{};
    std::optional<int> tovakaId{};
    QString imagePath{};
};

// canonicalTovakaId with named identifiers.
std::optional<int> effectiveTovakaId(const TovakaIdMap& map, const TovakaIdSources& sources);

}  // namespace tovaka
