/*
 * Converts a session to and from its stored JSON form, and builds changed copies and the admin
 * check from its fields. toJson always writes all four keys, with null for an absent id or role,
 * and fromJson reads exactly that shape back, so a stored session is read back as an equal one.
 */
#include "data/services/auth_session.h"

#include "core/util/json_format_exception.h"

namespace tovaka {

namespace {

using Json = nlohmann::ordered_json;

// An absent value becomes JSON null, which nullableText reads back as nothing.
Json optionalText(const std::optional<QString>& value) { return value ? Json(value->toStdString()) : Json(); }

// A missing key and any non-string value, null included, throw with the key named in the message.
QString requiredText(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string()) {
        throw JsonFormatException(std::string("AuthSession: \"") + key + "\" must be text");
    }
    return QString::fromStdString(it->get<std::string>());
}

// A missing key and an explicit null both give nothing; any other non-string value, such as a
// number, throws.
std::optional<QString> nullableText(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        throw JsonFormatException(std::string("AuthSession: \"") + key + "\" must be text or null");
    }
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

AuthSession::AuthSession(QString jwt, QString email, std::optional<QString> userId, std::optional<QString> role)
    : jwt_(std::move(jwt)), email_(std::move(email)), userId_(std::move(userId)), role_(std::move(role)) {}

bool AuthSession::isAdmin() const { return role_ && *role_ == QLatin1String("ADMIN"); }

// Each argument replaces its field only when it holds a value, so this cannot clear a field, and
// the e-mail is always kept. Example: copyWith(std::nullopt, QString("u1")) keeps the token and
// role and sets the id to "u1".
AuthSession AuthSession::copyWith(std::optional<QString> jwt, std::optional<QString> userId,
                                  std::optional<QString> role) const {
    return AuthSession(jwt ? *jwt : jwt_, email_, userId ? userId : userId_, role ? role : role_);
}

nlohmann::ordered_json AuthSession::toJson() const {
    Json json = Json::object();
    json["jwt"] = jwt_.toStdString();
    json["email"] = email_.toStdString();
    json["userId"] = optionalText(userId_);
    json["role"] = optionalText(role_);
    return json;
}

AuthSession AuthSession::fromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object()) {
        throw JsonFormatException("AuthSession: not a JSON object");
    }
    return AuthSession(requiredText(json, "jwt"), requiredText(json, "email"), nullableText(json, "userId"),
                       nullableText(json, "role"));
}

}  // namespace tovaka
