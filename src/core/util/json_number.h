#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/util/json_format_exception.h"

namespace tovaka {

// The one way a number that came from outside the process becomes an int. Converting a double that is out of
// an int's range (1e10, 1e20, -1e10) is undefined behaviour in C++, so every number is range-checked before it
// is converted, and then either refused (nothing) or kept inside the bounds the caller gives. Reals are
// truncated toward zero, as the backend's numbers are read everywhere (2.9 is 2, -2.9 is -2).
//
// Both throw JsonFormatException when `value` is not a JSON number (a text such as "NaN" or "1e10", a list, …):
// a value of the wrong kind is a broken reply, not a number to guess at.

namespace json_number_detail {

// Far beyond any int, and far enough from the ends of a 64-bit integer that nothing below can overflow.
inline constexpr std::int64_t kFar = std::int64_t(1) << 62;

[[noreturn]] inline void notANumber(const nlohmann::ordered_json& value) {
    throw JsonFormatException(std::string("type must be number, but is ") + value.type_name());
}

// The number truncated toward zero and kept within ±kFar; nothing for a real that is not finite (only a value
// built in memory can be one: JSON text has no such numbers).
inline std::optional<std::int64_t> truncated(const nlohmann::ordered_json& value) {
    if (value.is_number_unsigned()) return std::int64_t(std::min<std::uint64_t>(value.get<std::uint64_t>(), kFar));
    if (value.is_number_integer()) return std::clamp<std::int64_t>(value.get<std::int64_t>(), -kFar, kFar);
    if (!value.is_number_float()) notANumber(value);
    const double real = value.get<double>();
    if (!std::isfinite(real)) return std::nullopt;
    // Compared while still a double: ±2^62 are exact doubles, and any double between them converts safely.
    const double whole = std::trunc(real);
    if (whole >= double(kFar)) return kFar;
    if (whole <= -double(kFar)) return -kFar;
    return std::int64_t(whole);
}

}  // namespace json_number_detail

// The number truncated to an int; nothing when it lies outside the int range.
inline std::optional<int> truncatedInt(const nlohmann::ordered_json& value) {
    const std::optional<std::int64_t> number = json_number_detail::truncated(value);
    if (!number || *number < INT_MIN || *number > INT_MAX) return std::nullopt;
    return int(*number);
}

// The number truncated and then kept between `low` and `high` (low <= high): 1e20 gives `high`, -1e20 `low`.
inline int clampedInt(const nlohmann::ordered_json& value, int low, int high) {
    const std::optional<std::int64_t> number = json_number_detail::truncated(value);
    if (!number) json_number_detail::notANumber(value);
    return int(std::clamp<std::int64_t>(*number, low, high));
}

}  // namespace tovaka
