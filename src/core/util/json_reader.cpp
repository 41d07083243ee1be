/*
 * Reads typed values from one JSON object, held by reference, so the object must outlive the
 * reader. find treats a missing key and a null value alike as nullptr. The text, number, boolean
 * and time readers build on find. Their optional forms return nullopt for absence, the fallback
 * forms wrap the optional ones with value_or, and the required forms turn absence into an error.
 * Every refusal goes through fail, which throws JsonFormatException naming the key.
 */
#include "core/util/json_reader.h"

#include <limits>

namespace tovaka {

JsonReader::JsonReader(const nlohmann::ordered_json& json) : json_(json) {
    if (!json_.is_object()) throw JsonFormatException("Expected a JSON object");
}

bool JsonReader::contains(const char* key) const { return json_.contains(key); }

void JsonReader::fail(const char* key, const char* problem) {
    throw JsonFormatException(std::string("JSON key \"") + key + "\": " + problem);
}

// A null value returns nullptr just like a missing key, so callers never see JSON null.
const nlohmann::ordered_json* JsonReader::find(const char* key) const {
    const auto it = json_.find(key);
    if (it == json_.end() || it->is_null()) return nullptr;
    return &*it;
}

const std::string* JsonReader::string(const char* key) const {
    const nlohmann::ordered_json* value = find(key);
    if (!value) return nullptr;
    if (!value->is_string()) fail(key, "expected text");
    // The pointer points into the held JSON value and stays valid only as long as that value
    // lives.
    return value->get_ptr<const std::string*>();
}

QString JsonReader::requiredText(const char* key) const {
    const std::string* value = string(key);
    // fail never returns, so *value below is only reached when the key held text.
    if (!value) fail(key, "required text is missing");
    return QString::fromStdString(*value);
}

std::optional<QString> JsonReader::optionalText(const char* key) const {
    const std::string* value = string(key);
    if (!value) return std::nullopt;
    return QString::fromStdString(*value);
}

QString JsonReader::text(const char* key, const QString& fallback) const {
    return optionalText(key).value_or(fallback);
}

// A parsed non-negative integer can arrive as unsigned, which is_number_integer also accepts, so
// the signed case excludes it first. An unsigned value above the qint64 maximum, such as
// 9223372036854775808, is refused. A real such as 2.0 matches neither case and reaches the final
// fail.
std::optional<qint64> JsonReader::optionalInteger64(const char* key) const {
    const nlohmann::ordered_json* value = find(key);
    if (!value) return std::nullopt;
    if (value->is_number_integer() && !value->is_number_unsigned()) return value->get<std::int64_t>();
    if (value->is_number_unsigned()) {
        const std::uint64_t u = value->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) fail(key, "integer out of range");
        return static_cast<qint64>(u);
    }
    fail(key, "expected an integer");
}

std::optional<int> JsonReader::optionalInteger(const char* key) const {
    const std::optional<qint64> value = optionalInteger64(key);
    if (!value) return std::nullopt;
    // Example: 3000000000 fits in qint64 but is above the int maximum, so it is refused rather
    // than truncated.
    if (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        fail(key, "integer out of range");
    return static_cast<int>(*value);
}

int JsonReader::integer(const char* key, int fallback) const { return optionalInteger(key).value_or(fallback); }

std::optional<double> JsonReader::optionalReal(const char* key) const {
    const nlohmann::ordered_json* value = find(key);
    if (!value) return std::nullopt;
    // Integers convert as well; one above 2^53 comes back rounded to the nearest double.
    if (!value->is_number()) fail(key, "expected a number");
    return value->get<double>();
}

double JsonReader::real(const char* key, double fallback) const { return optionalReal(key).value_or(fallback); }

std::optional<bool> JsonReader::optionalBoolean(const char* key) const {
    const nlohmann::ordered_json* value = find(key);
    if (!value) return std::nullopt;
    if (!value->is_boolean()) fail(key, "expected a boolean");
    return value->get<bool>();
}

bool JsonReader::boolean(const char* key, bool fallback) const { return optionalBoolean(key).value_or(fallback); }

std::optional<Timestamp> JsonReader::optionalTime(const char* key) const {
    const std::string* value = string(key);
    if (!value) return std::nullopt;
    // A value that is not text throws inside string(); text that does not parse throws here, so
    // only absence gives nullopt.
    const std::optional<Timestamp> time = Timestamp::parseIso8601(std::string_view(*value));
    if (!time) fail(key, "not a valid ISO-8601 date-time");
    return time;
}

Timestamp JsonReader::requiredTime(const char* key) const {
    const std::optional<Timestamp> time = optionalTime(key);
    if (!time) fail(key, "required date-time is missing");
    return *time;
}

}  // namespace tovaka
