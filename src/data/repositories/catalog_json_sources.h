#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/util/json_int.h"

namespace tovaka {

class AssetBundle;
class Preferences;

// The preferences key under which the configuration sync caches the backend's app configuration.
inline constexpr char kAppConfigPreferencesKey[] = "tovaka_app_config";

// The member `member` of the cached app configuration when the cache holds a JSON object and that member is an
// array (an empty one too); nothing otherwise. Never throws.
std::optional<nlohmann::ordered_json> cachedAppConfigArray(const Preferences& preferences, const char* member);

// The built-in asset decoded as JSON when it is a JSON array; nothing when it is missing, unreadable or of another
// shape. Never throws.
std::optional<nlohmann::ordered_json> assetJsonArray(const AssetBundle& assets, const QString& key);

// A JSON integer within int range; nothing for any other value (reals such as 2.0 included).

// The value of `key`, else of `alternativeKey` when `key` is absent or null; nullptr when neither has a value.
const nlohmann::ordered_json* jsonMember(const nlohmann::ordered_json& object, const char* key,
                                         const char* alternativeKey = nullptr);

}  // namespace tovaka
