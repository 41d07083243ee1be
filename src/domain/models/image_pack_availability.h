#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/util/ordered_map.h"
#include "domain/models/image_pack_registry.h"

namespace tovaka {

// Which image packs the backend allows, by pack id. The own pack "tovaka" is always present and enabled.
// An immutable value.
class ImagePackAvailability {
public:
    using Flags = OrderedMap<QString, bool>;

    // The own pack alone.
    ImagePackAvailability();
    explicit ImagePackAvailability(Flags enabled);

    // From the backend's pack list: rows of "packs" that are objects with a text "id" (a valid pack id) and a
    // boolean "enabled" set that pack's flag; other rows are skipped. An absent or null "packs" counts as
    // empty. Throws JsonFormatException when the reply is not an object or "packs" is present but no array.
    static ImagePackAvailability fromServer(const nlohmann::ordered_json& reply);
    // From the cached text of toJson; a missing or unreadable text gives the own pack alone. Never fails.
    static ImagePackAvailability fromCache(const std::optional<QString>& text);

    // {"enabled": {<pack id>: <flag>, ...}}
    nlohmann::ordered_json toJson() const;

    const Flags& enabled() const { return enabled_; }
    // An official pack always; any other pack only when its flag is true.
    bool isEnabled(const ImagePack& pack) const;

    bool operator==(const ImagePackAvailability&) const = default;

private:
    Flags enabled_;
};

}  // namespace tovaka
