#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/util/json_format_exception.h"
#include "core/util/json_parse.h"
#include "data/services/api_exception.h"

namespace tovaka {

// How the backend's JSON is read and written on both sides of the client: its requests and its replies.
namespace api_json {

using Json = nlohmann::ordered_json;

inline std::string toStd(const QString& text) { return text.toStdString(); }

inline QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// Null for an empty body, the text itself for a body that is not JSON. Throws ReplyFormatException for JSON that
// is nested too deeply or holds a number beyond a double, whatever the status: such a reply is refused before
// any part of it is copied into a result or an error.
inline Json decodeBody(const QByteArray& body) {
    if (body.isEmpty()) {
        return Json();
    }
    try {
        return parseJson(std::string_view(body.constData(), static_cast<size_t>(body.size())));
    } catch (const Json::parse_error&) {
        return Json(toStd(QString::fromUtf8(body)));
    } catch (const JsonFormatException& e) {
        throw ReplyFormatException(QStringLiteral("Unreadable reply: %1").arg(QString::fromUtf8(e.what())));
    }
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
