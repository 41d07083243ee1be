#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "support/fake_http_server.h"

// Replies and request readers shared by the parts of the backend stand-in, in the backend's shapes.
namespace tovaka::fake_backend {

using Json = nlohmann::ordered_json;

std::string toStd(const QString& text);
// The text member `key` of an object; empty when absent or not a text.
QString textMember(const Json& object, const char* key);

FakeHttpResponse jsonReply(int status, const Json& body);
// {"detail": text}
FakeHttpResponse detailReply(int status, const QString& detail);
// {"detail": {"code", "message"}}
FakeHttpResponse codeReply(int status, const char* code, const QString& message);
// A request validation failure: 422 {"detail": [{"loc", "msg", "type"}]}.
FakeHttpResponse invalidField(const char* location, const char* field, const QString& message);
FakeHttpResponse badJson();
FakeHttpResponse noContent();

// The body as JSON of any shape; nothing when it is not JSON.
std::optional<Json> anyJsonBody(const FakeHttpRequest& request);
// The body as a JSON object; nothing otherwise.
std::optional<Json> jsonBody(const FakeHttpRequest& request);

// Ids that come from a request and name boards, media, accounts or links: 1 to 128 of [A-Za-z0-9_-], the rule the
// program applies to ids that become file names and URL segments.
bool isSafeId(const QString& id);
FakeHttpResponse badId(const QString& what);
// One "@" with something on both sides and no space.
bool isValidEmail(const QString& email);

// The percent-decoded path segments of the request after `apiPrefix` (which starts with "/" and ends with "/",
// relative to "/api"); nothing when the path does not start with it.
std::optional<QStringList> segmentsAfter(const FakeHttpRequest& request, const QString& apiPrefix);

// A fresh random id (a UUID without braces).
QString newId();

}  // namespace tovaka::fake_backend
