#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/util/json_format_exception.h"
#include "core/util/timestamp.h"

namespace tovaka {

// Strict, typed access to the keys of one JSON object. A missing key and a null value read alike (as absent or
// the fallback); a present value of another JSON type is an error, as is a missing required value. Errors are
// JsonFormatException naming the key.
class JsonReader {
public:
    // Throws when `json` is not an object.
    explicit JsonReader(const nlohmann::ordered_json& json);

    bool contains(const char* key) const;

    QString requiredText(const char* key) const;
    std::optional<QString> optionalText(const char* key) const;
    QString text(const char* key, const QString& fallback) const;

    // JSON integers only: a real such as 2.0 is an error, and so is a value outside the target range.
    std::optional<int> optionalInteger(const char* key) const;
    int integer(const char* key, int fallback) const;
    std::optional<qint64> optionalInteger64(const char* key) const;

    // Any JSON number, integers included.
    std::optional<double> optionalReal(const char* key) const;
    double real(const char* key, double fallback) const;

    std::optional<bool> optionalBoolean(const char* key) const;
    bool boolean(const char* key, bool fallback) const;

    // An enum by its exact stored name: missing or null gives nothing; a name that matches no value gives
    // `unrecognised`; a value that is not text is an error.
    template <typename E>
    std::optional<E> optionalEnum(const char* key, E unrecognised) const {
        const std::string* name = string(key);
        if (!name) return std::nullopt;
        // enumFromName is found in the enum's own namespace.
        return enumFromName<E>(*name).value_or(unrecognised);
    }
    // Missing, null and unrecognised all give `fallback`.
    template <typename E>
    E enumValue(const char* key, E fallback) const {
        return optionalEnum(key, fallback).value_or(fallback);
    }

    // ISO-8601 texts through Timestamp::parseIso8601; an unreadable text is an error.
    Timestamp requiredTime(const char* key) const;
    std::optional<Timestamp> optionalTime(const char* key) const;

private:
    // The value of a present, non-null key, or nullptr.
    const nlohmann::ordered_json* find(const char* key) const;
    // The text of a present, non-null key, or nullptr; throws when the value is not text.
    const std::string* string(const char* key) const;
    [[noreturn]] static void fail(const char* key, const char* problem);

    const nlohmann::ordered_json& json_;
};

}  // namespace tovaka
