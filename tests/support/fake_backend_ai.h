#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "support/fake_http_server.h"

namespace tovaka {

class FakeBackend;

// The AI generation of the backend stand-in. POST ai/boards/generate-row (bearer) answers a stream of JSON lines:
// one {"type": "word", "wordHebrew", "category"} per word, then {"type": "done"}. The words come from a few canned
// topics in Hebrew, Arabic and English (food, playground, family, feelings; any other prompt gets everyday words),
// in the request's "language", without the board's "existingWords", at most "wordCount" of them. Each line is
// written in two chunks, `wordIntervalMs` apart, as a model that is still thinking would.
//
// For tests: a used-up monthly allowance (429 {"detail": {"code": "ai_quota_exhausted", "resets_at"}}), a server
// failure for the next request, or an "error" event after the words.
class FakeBackendAi : public QObject {
public:
    using Json = nlohmann::ordered_json;

    explicit FakeBackendAi(FakeBackend& backend);

    void setWordIntervalMs(int ms) { wordIntervalMs_ = ms; }
    // While on, every request answers 429, with "resets_at" when a renewal time (ISO-8601) is given.
    void setQuotaExhausted(bool on, std::optional<QString> resetsAt = std::nullopt) {
        quotaExhausted_ = on;
        quotaResetsAt_ = std::move(resetsAt);
    }
    // The next request answers this status with {"detail": "AI service unavailable"}.
    void failNextRequest(int status) { failNextStatus_ = status; }
    // The stream ends with {"type": "error", "message"} after its words.
    void setStreamError(std::optional<QString> message) { streamError_ = std::move(message); }
    // Every stream sends exactly these lines instead (malformed ones included) until cleared.
    void setScriptedLines(std::optional<QList<QByteArray>> lines) { scriptedLines_ = std::move(lines); }

    // The request bodies, oldest first.
    const std::vector<Json>& rowRequests() const { return rowRequests_; }

    // The canned words for a prompt in a language ("he", "ar" or "en"): pairs of word and category.
    static std::vector<std::pair<QString, QString>> cannedWords(const QString& prompt, const QString& language);

private:
    FakeHttpResponse generateRow(const FakeHttpRequest& request);

    FakeBackend& backend_;
    int wordIntervalMs_ = 5;
    bool quotaExhausted_ = false;
    std::optional<QString> quotaResetsAt_;
    std::optional<int> failNextStatus_;
    std::optional<QString> streamError_;
    std::optional<QList<QByteArray>> scriptedLines_;
    std::vector<Json> rowRequests_;
};

}  // namespace tovaka
