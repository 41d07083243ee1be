/*
 * Holds the backend's on/off flags for image packs, read either from a server reply or from cached
 * text. Both constructors pass their flags through withOwnPack, so every instance has "tovaka" set
 * to true. toJson writes the {"enabled": {...}} shape that fromCache reads back. isEnabled checks
 * a pack's tier before its flag.
 */
#include "domain/models/image_pack_availability.h"

#include "core/util/json_format_exception.h"
#include "core/util/json_parse.h"
#include "domain/models/pack_id.h"

namespace tovaka {

namespace {

const QString kOwnPack = QStringLiteral("tovaka");

// The own pack is set after the given flags, so a false for "tovaka" from the server or the cache
// still ends up true.
ImagePackAvailability::Flags withOwnPack(ImagePackAvailability::Flags flags) {
    flags.set(kOwnPack, true);
    return flags;
}

}  // namespace

ImagePackAvailability::ImagePackAvailability() : enabled_(withOwnPack({})) {}

ImagePackAvailability::ImagePackAvailability(Flags enabled) : enabled_(withOwnPack(std::move(enabled))) {}

ImagePackAvailability ImagePackAvailability::fromServer(const nlohmann::ordered_json& reply) {
    if (!reply.is_object()) throw JsonFormatException("packs reply: not an object");
    Flags flags;
    const auto packs = reply.find("packs");
    if (packs != reply.end() && !packs->is_null()) {
        if (!packs->is_array()) throw JsonFormatException("packs: not an array");
        for (const auto& row : *packs) {
            if (!row.is_object()) continue;
            const auto id = row.find("id");
            const auto enabled = row.find("enabled");
            // A malformed row, such as {"id": "arasaac"} with no "enabled", is skipped rather than
            // failing the whole reply.
            if (id == row.end() || !id->is_string() || enabled == row.end() || !enabled->is_boolean()) continue;
            const QString packId = QString::fromStdString(id->get<std::string>());
            // The id becomes a folder name, so a value such as "../x" is dropped here.
            if (!isValidPackId(packId)) continue;
            flags.set(packId, enabled->get<bool>());
        }
    }
    return ImagePackAvailability(std::move(flags));
}

ImagePackAvailability ImagePackAvailability::fromCache(const std::optional<QString>& text) {
    if (!text) return {};
    const nlohmann::ordered_json json = parseJsonOrDiscarded(text->toStdString());
    if (!json.is_object()) return {};  // a parse failure gives a discarded value, which is no object
    const auto enabled = json.find("enabled");
    if (enabled == json.end() || !enabled->is_object()) return {};
    Flags flags;
    for (const auto& member : enabled->items()) {
        const QString packId = QString::fromStdString(member.key());
        if (!isValidPackId(packId)) continue;
        // Unlike the server path, a non-boolean cached value is stored as false rather than
        // skipped.
        flags.set(packId, member.value().is_boolean() && member.value().get<bool>());
    }
    return ImagePackAvailability(std::move(flags));
}

nlohmann::ordered_json ImagePackAvailability::toJson() const {
    nlohmann::ordered_json flags = nlohmann::ordered_json::object();
    for (const auto& [id, on] : enabled_) flags[id.toStdString()] = on;
    return nlohmann::ordered_json{{"enabled", flags}};
}

bool ImagePackAvailability::isEnabled(const ImagePack& pack) const {
    // Official packs return true without consulting the flags at all.
    if (pack.tier == ImagePackTier::official) return true;
    const bool* flag = enabled_.find(pack.id);
    // A pack id that has no entry counts as disabled.
    return flag && *flag;
}

}  // namespace tovaka
