#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

#include "support/fake_http_server.h"

namespace tovaka {

class FakeBackend;

// The problem reports of the backend stand-in.
//
// POST bug-reports/ (bearer) with {"bug_type": text, "description": text (optional), "info": object} keeps the
// report with its sender and answers 201 {"id"}. A body without a text "bug_type" or an object "info", or with a
// "description" that is not a text, is refused with 422.
class FakeBackendReports {
public:
    struct Report {
        QString id;
        QString accountId;
        nlohmann::ordered_json body;  // as it came, keys in their order
    };

    explicit FakeBackendReports(FakeBackend& backend);

    const std::vector<Report>& reports() const { return reports_; }

private:
    FakeHttpResponse receive(const FakeHttpRequest& request);

    FakeBackend& backend_;
    std::vector<Report> reports_;
};

}  // namespace tovaka
