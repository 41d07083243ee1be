/*
 * Turns entity fields into JSON values for the entities' toJson writers: texts as UTF-8,
 * timestamps through toIso8601Std, stored enums by name, and an absent optional as null.
 */
#pragma once

// Small writers shared by the entity JSON forms.

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>

#include "core/util/timestamp.h"
#include "domain/entities/enums.h"

namespace tovaka::entity_json {

inline nlohmann::ordered_json text(const QString& value) { return value.toStdString(); }

template <typename T>
nlohmann::ordered_json nullable(const std::optional<T>& value) {
    // An absent value still yields a key, holding null.
    if (!value) return nullptr;
    if constexpr (std::is_same_v<T, QString>)
        return value->toStdString();
    else if constexpr (std::is_same_v<T, Timestamp>)
        return value->toIso8601Std();
    else if constexpr (std::is_enum_v<T>)
        return std::string(storedNameView(*value));
    else
        return *value;
}

// Only StoredEnum types compile here; a value past the name table makes storedNameView's array
// at() throw.
template <StoredEnum E>
nlohmann::ordered_json name(E value) {
    return std::string(storedNameView(value));
}

inline nlohmann::ordered_json time(const Timestamp& value) { return value.toIso8601Std(); }

}  // namespace tovaka::entity_json
