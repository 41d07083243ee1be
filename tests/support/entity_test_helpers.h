#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include "core/util/timestamp.h"

namespace tovaka::test {

// The text of a JSON value as a test compares it: strings unquoted, everything else as JSON.
inline QString textOf(const nlohmann::ordered_json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

inline QStringList keysOf(const nlohmann::ordered_json& json) {
    QStringList keys;
    for (const auto& [key, value] : json.items()) keys << QString::fromStdString(key);
    return keys;
}

// A local time that exists (tests pick dates away from daylight-saving gaps).
inline Timestamp local(int y, int mo, int d, int h, int mi, int s = 0, int us = 0) {
    return *Timestamp::fromLocalFields(y, mo, d, h, mi, s, us);
}

}  // namespace tovaka::test
