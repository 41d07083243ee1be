#include "support/fake_backend_replies.h"

#include <QUrl>
#include <QUuid>

namespace tovaka::fake_backend {

namespace {

// isSafeId compares against this bound, so an id of exactly 128 characters passes and one of 129
// fails.
constexpr qsizetype kMaxIdLength = 128;

}  // namespace

std::string toStd(const QString& text) { return text.toStdString(); }

QString textMember(const Json& object, const char* key) {
    // The contains() test must come before indexing, because operator[] on a const nlohmann json
    // with a missing key is undefined behaviour.
    if (!object.is_object() || !object.contains(key) || !object[key].is_string()) {
        return {};
    }
    return QString::fromStdString(object[key].get<std::string>());
}

FakeHttpResponse jsonReply(int status, const Json& body) {
    return FakeHttpResponse::json(status, QByteArray::fromStdString(body.dump()));
}

FakeHttpResponse detailReply(int status, const QString& detail) {
    return jsonReply(status, Json{{"detail", toStd(detail)}});
}

FakeHttpResponse codeReply(int status, const char* code, const QString& message) {
    return jsonReply(status, Json{{"detail", Json{{"code", code}, {"message", toStd(message)}}}});
}

FakeHttpResponse invalidField(const char* location, const char* field, const QString& message) {
    // The location and field become "loc" as a two-element array; for example ("body", "bug_type")
    // gives ["body", "bug_type"], and badJson passes an empty field name.
    Json item{{"loc", Json::array({location, field})}, {"msg", toStd(message)}, {"type", "value_error"}};
    return jsonReply(422, Json{{"detail", Json::array({item})}});
}

FakeHttpResponse badJson() { return invalidField("body", "", QStringLiteral("A JSON object is required")); }

FakeHttpResponse noContent() { return FakeHttpResponse{204, {}, {}}; }

std::optional<Json> anyJsonBody(const FakeHttpRequest& request) {
    // With no callback and exceptions turned off, invalid JSON yields a discarded value instead of
    // throwing. An empty body counts as invalid.
    Json body = Json::parse(request.body.constData(), request.body.constData() + request.body.size(), nullptr, false);
    if (body.is_discarded()) return std::nullopt;
    return body;
}

std::optional<Json> jsonBody(const FakeHttpRequest& request) {
    std::optional<Json> body = anyJsonBody(request);
    if (!body || !body->is_object()) return std::nullopt;
    return body;
}

bool isSafeId(const QString& id) {
    if (id.isEmpty() || id.size() > kMaxIdLength) return false;
    for (const QChar c : id) {
        const bool ok =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        if (!ok) return false;
    }
    return true;
}

bool isValidEmail(const QString& email) {
    // For example, "a@b" has its only "@" at 1, which lies between 0 and size-1 = 2, so it passes.
    // "@b", "a@" and "a@b@c" fail. Only spaces are rejected, not other whitespace.
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return at > 0 && at == email.lastIndexOf(QLatin1Char('@')) && at < email.size() - 1 &&
           !email.contains(QLatin1Char(' '));
}

FakeHttpResponse badId(const QString& what) {
    return codeReply(400, "invalid_id", QStringLiteral("Not a valid %1 id").arg(what));
}

std::optional<QStringList> segmentsAfter(const FakeHttpRequest& request, const QString& apiPrefix) {
    const QString full = QStringLiteral("/api") + apiPrefix;
    const QString path = request.path();
    if (!path.startsWith(full)) return std::nullopt;
    QStringList segments;
    // Split before decoding, so an encoded "/" stays inside its segment (and makes that id unsafe).
    for (const QString& raw : path.mid(full.size()).split(QLatin1Char('/'))) {
        // A path that ends right at the prefix still yields one empty segment, because splitting
        // an empty string gives a list holding one empty string.
        segments.append(QUrl::fromPercentEncoding(raw.toUtf8()));
    }
    return segments;
}

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

}  // namespace tovaka::fake_backend
