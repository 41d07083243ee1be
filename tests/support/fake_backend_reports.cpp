#include "support/fake_backend_reports.h"

#include "support/fake_backend.h"
#include "support/fake_backend_replies.h"

namespace tovaka {

using namespace fake_backend;

FakeBackendReports::FakeBackendReports(FakeBackend& backend) : backend_(backend) {
    backend.route("POST", "/bug-reports/", [this](const FakeHttpRequest& r) { return receive(r); });
}

FakeHttpResponse FakeBackendReports::receive(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    const std::optional<FakeBackend::Account> caller = backend_.authenticate(request, &failure);
    if (!caller) return failure;
    const std::optional<Json> body = jsonBody(request);
    if (!body) return badJson();
    // The checks run in this order, so a body that lacks both "bug_type" and "info" is answered
    // only about "bug_type".
    if (!body->contains("bug_type") || !(*body)["bug_type"].is_string())
        return invalidField("body", "bug_type", QStringLiteral("Field required"));
    if (!body->contains("info") || !(*body)["info"].is_object())
        return invalidField("body", "info", QStringLiteral("Input should be a valid dictionary"));
    if (body->contains("description") && !(*body)["description"].is_string())
        return invalidField("body", "description", QStringLiteral("Input should be a valid string"));
    Report report{newId(), caller->id, *body};
    reports_.push_back(report);
    return jsonReply(201, Json{{"id", toStd(report.id)}});
}

}  // namespace tovaka
