#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tovaka {

// How the backend's JSON is read and written on both sides of the client: its requests and its replies.
namespace api_json {

using Json = nlohmann::ordered_json;

inline std::string toStd(const QString& text) { return text.toStdString(); }

inline QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// Null for an empty body, the text itself for a body that is not JSON.
inline Json decodeBody(const QByteArray& body) {
    if (body.isEmpty()) {
        return Json();
    }
    Json decoded = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (decoded.is_discarded()) {
        return Json(toStd(QString::fromUtf8(body)));
    }
    return decoded;
}

inline std::optional<QString> textMember(const Json& object, const char* key) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    return fromStd(it->get<std::string>());
}

}  // namespace api_json

}  // namespace tovaka
