/*
 * Reads JSON arrays from two sources, the app configuration cached in preferences and the built-in
 * assets, and finds members of decoded objects. Each helper turns a missing source, text that is
 * not JSON or a value of the wrong shape into an empty result, using parseJsonOrDiscarded's
 * discarded value rather than an exception to spot unparsable text.
 */
#include "data/repositories/catalog_json_sources.h"

#include <climits>
#include <cstdint>

#include "core/util/json_int.h"
#include "core/util/json_parse.h"
#include "platform/asset_bundle.h"
#include "platform/preferences.h"

namespace tovaka {

namespace {

// Both readers go through here: a discarded value means the text was not JSON, so callers only
// ever see a parsed document or nothing.
std::optional<nlohmann::ordered_json> parseJsonText(const QString& text) {
    nlohmann::ordered_json json = parseJsonOrDiscarded(text.toStdString());
    if (json.is_discarded()) return std::nullopt;
    return json;
}

}  // namespace

std::optional<nlohmann::ordered_json> cachedAppConfigArray(const Preferences& preferences, const char* member) {
    const std::optional<QString> text = preferences.getString(QString::fromLatin1(kAppConfigPreferencesKey));
    if (!text) return std::nullopt;
    std::optional<nlohmann::ordered_json> config = parseJsonText(*text);
    if (!config || !config->is_object()) return std::nullopt;
    const auto found = config->find(member);
    if (found == config->end() || !found->is_array()) return std::nullopt;
    // The member is moved out of the local config, which is dropped on return anyway.
    return std::move(*found);
}

std::optional<nlohmann::ordered_json> assetJsonArray(const AssetBundle& assets, const QString& key) {
    const std::optional<QString> text = assets.readText(key);
    if (!text) return std::nullopt;
    std::optional<nlohmann::ordered_json> json = parseJsonText(*text);
    if (!json || !json->is_array()) return std::nullopt;
    return json;
}

const nlohmann::ordered_json* jsonMember(const nlohmann::ordered_json& object, const char* key,
                                         const char* alternativeKey) {
    if (!object.is_object()) return nullptr;
    // Tries `key`, then `alternativeKey`; a null alternative is skipped, so with one key only that
    // key is checked. A member holding JSON null counts as absent: {"a": null, "b": 3} with keys
    // "a" and "b" gives 3.
    for (const char* name : {key, alternativeKey}) {
        if (!name) continue;
        const auto found = object.find(name);
        if (found != object.end() && !found->is_null()) return &*found;
    }
    return nullptr;
}

}  // namespace tovaka
