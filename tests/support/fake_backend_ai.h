#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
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
// POST ai/boards/generate-set (bearer) plans a set of up to three linked boards (the prompt's topic, feelings,
// everyday words; names in the request's language) and streams it: {"type": "plan", "boards", "links"}, then per
// board "boardStart", its words ("word" with "boardIndex"; the main board without the request's
// "excludedWords"), "boardDone"; "imageWord" when a photo was sent; and {"type": "done", "failedBoards"}. The main
// board links to the two others and, when "existingBoards" is not empty, to the first of them.
//
// POST ai/boards/import (bearer) reads a "photo": it answers `importReply` (by default a 3 x 2 board of six words).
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

    // Board sets: how many boards the plan has (1 to 3), and boards that end in a "boardError" instead of words.
    void setPlanBoardCount(int count) { planBoardCount_ = count; }
    void setFailedBoards(QList<int> indices) { failedBoards_ = std::move(indices); }
    // The connection of the next streams drops after this many lines (the client sees the backend vanish).
    void setDropStreamAfterLines(std::optional<int> lines) { dropAfterLines_ = lines; }
    // What the import answers (an object); the default reply when never set.
    void setImportReply(Json reply) { importReply_ = std::move(reply); }

    // The request bodies, oldest first.
    const std::vector<Json>& rowRequests() const { return rowRequests_; }
    const std::vector<Json>& setRequests() const { return setRequests_; }
    const std::vector<Json>& importRequests() const { return importRequests_; }
    // Streams whose last line has gone out (or that were dropped).
    int streamsEnded() const { return *streamsEnded_; }

    // The canned words for a prompt in a language ("he", "ar" or "en"): pairs of word and category.
    static std::vector<std::pair<QString, QString>> cannedWords(const QString& prompt, const QString& language);

private:
    FakeHttpResponse generateRow(const FakeHttpRequest& request);
    FakeHttpResponse generateSet(const FakeHttpRequest& request);
    FakeHttpResponse importBoard(const FakeHttpRequest& request);
    // The quota and failure switches shared by every AI route; nothing when the request may go on.
    std::optional<FakeHttpResponse> refusal();
    FakeHttpResponse streamLines(QList<QByteArray> lines);

    FakeBackend& backend_;
    int wordIntervalMs_ = 5;
    bool quotaExhausted_ = false;
    std::optional<QString> quotaResetsAt_;
    std::optional<int> failNextStatus_;
    std::optional<QString> streamError_;
    std::optional<QList<QByteArray>> scriptedLines_;
    std::vector<Json> rowRequests_;
    std::vector<Json> setRequests_;
    std::vector<Json> importRequests_;
    int planBoardCount_ = 3;
    QList<int> failedBoards_;
    std::optional<int> dropAfterLines_;
    std::optional<Json> importReply_;
    std::shared_ptr<int> streamsEnded_ = std::make_shared<int>(0);
};

}  // namespace tovaka
