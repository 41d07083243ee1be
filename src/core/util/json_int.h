#pragma once

#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace tovaka {

// A JSON integer that fits an int; nothing for reals (1.0 included), other kinds and out-of-range numbers.
inline std::optional<int> jsonIntValue(const nlohmann::ordered_json& value) {
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(INT_MAX)) return std::nullopt;
        return static_cast<int>(n);
    }
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        if (n < INT_MIN || n > INT_MAX) return std::nullopt;
        return static_cast<int>(n);
    }
    return std::nullopt;
}

}  // namespace tovaka
