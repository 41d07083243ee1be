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

// The AI board editing of the backend stand-in. POST ai/boards/edit (bearer) answers a stream of JSON lines: the
// proposed {"type": "action", "action"} events or one {"type": "message", "value"}, then a {"type": "turn",
// "messages"} with the conversation so far (the request's "messagesRaw" and this exchange), then {"type": "done"}.
// The language of the reply follows the script of the prompt (Hebrew, Arabic, else English). Canned replies:
// - a request to add feeling (emotion) words: one createTile per word, 4 unless the prompt names another number;
// - a question about the colours of the board: a text naming the background colours of the sent tiles;
// - a request to arrange or organize: one organizeBoard;
// - a request that mentions another board (`strayBoardId`/`strayTileId` set by a test): actions aimed at them;
// - anything else: a short text answer asking what to change.
// A prompt containing "slow" (or with `setReplyDelayMs`) waits that long before its first line.
class FakeBackendAiEdit : public QObject {
public:
    using Json = nlohmann::ordered_json;

    explicit FakeBackendAiEdit(FakeBackend& backend);

    // Delay before the first line of every reply (besides the "slow" prompts' own).
    void setReplyDelayMs(int ms) { replyDelayMs_ = ms; }
    void setSlowDelayMs(int ms) { slowDelayMs_ = ms; }
    // While on, every request answers 429 {"detail": {"code": "ai_quota_exhausted"}}.
    void setQuotaExhausted(bool on, std::optional<QString> resetsAt = std::nullopt) {
        quotaExhausted_ = on;
        quotaResetsAt_ = std::move(resetsAt);
    }
    // The next request answers this status with {"detail": "AI service unavailable"}.
    void failNextRequest(int status) { failNextStatus_ = status; }
    // Ids of another account's board and tile that a "mentions another board" reply names.
    void setStrayTargets(QString boardId, QString tileId) {
        strayBoardId_ = std::move(boardId);
        strayTileId_ = std::move(tileId);
    }
    // Every reply sends exactly these lines instead until cleared.
    void setScriptedLines(std::optional<QList<QByteArray>> lines) { scriptedLines_ = std::move(lines); }

    const std::vector<Json>& requests() const { return requests_; }

private:
    FakeHttpResponse edit(const FakeHttpRequest& request);
    QList<QByteArray> replyLines(const Json& body) const;

    FakeBackend& backend_;
    int replyDelayMs_ = 0;
    int slowDelayMs_ = 1500;
    bool quotaExhausted_ = false;
    std::optional<QString> quotaResetsAt_;
    std::optional<int> failNextStatus_;
    QString strayBoardId_;
    QString strayTileId_;
    std::optional<QList<QByteArray>> scriptedLines_;
    std::vector<Json> requests_;
};

}  // namespace tovaka
