#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace tovaka {

// Every JSON text that comes from outside the process (backend replies, streamed lines, stored snapshots,
// settings and actions, downloaded or imported files) is read here. Copying, comparing and printing a decoded
// value recurse once per level, so a document nested tens of thousands of levels deep would overflow the stack
// long after it was parsed; it is refused while it is read, before any value of that depth exists. No shape the
// program knows comes anywhere near this depth.
inline constexpr int kMaxJsonDepth = 200;

// Throws nlohmann::json::parse_error for text that is not JSON, and JsonFormatException for JSON this program
// does not read: arrays and objects nested more than kMaxJsonDepth deep, or a number beyond the range of a
// double.
nlohmann::ordered_json parseJson(std::string_view text);

// As parseJson, but every refusal gives a discarded value (is_discarded()) instead of an exception.
nlohmann::ordered_json parseJsonOrDiscarded(std::string_view text);

}  // namespace tovaka
