#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace tovaka {

// The plain text form of a decoded JSON value, as messages and stored maps show it: a text as itself (no
// quotes), null as "null", true as "true", numbers as written (3, 2.5), lists as "[a, b]" and objects as
// "{key: value}".
QString jsonTextForm(const nlohmann::ordered_json& value);

}  // namespace tovaka
