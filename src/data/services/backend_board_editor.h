#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

#include "data/services/ai_service_exception.h"
#include "domain/entities/board_entity.h"
#include "domain/entities/enums.h"
#include "domain/entities/tile_entity.h"
#include "domain/models/board_edit_action.h"

namespace tovaka {

class TovakaApiClient;

// One earlier turn of an AI edit chat: "user" or "model", and what was said.
struct ConversationTurn {
    QString role{};
    QString text{};

    bool operator==(const ConversationTurn&) const = default;
};

// The backend's own record of a conversation; the client keeps it and sends it back unchanged.
using ConversationState = std::vector<nlohmann::ordered_json>;

// A reply that proposes edits (possibly none).
struct BoardEditActions {
    std::vector<BoardEditAction> actions{};
    ConversationState messagesRaw{};
};

// A reply that answers in words.
struct BoardEditMessage {
    QString message{};
    ConversationState messagesRaw{};
};

using BoardEditResponse = std::variant<BoardEditActions, BoardEditMessage>;

const ConversationState& conversationStateOf(const BoardEditResponse& response);

// The one failure of an AI edit request; the same four facts as every AI failure.
class BoardEditException : public AiServiceException {
public:
    BoardEditException(QString message, bool isTransient, bool isQuotaExhausted, std::optional<QDateTime> quotaResetsAt,
                       std::optional<ReplyLimit> replyLimit = std::nullopt)
        : AiServiceException("BoardEditException", std::move(message), isTransient, isQuotaExhausted,
                             std::move(quotaResetsAt), replyLimit) {}
};

// What one request of the chat carries besides its prompt.
struct BoardEditRequest {
    QString prompt{};
    BoardEntity board{};
    std::vector<TileEntity> tiles{};
    std::optional<std::vector<nlohmann::ordered_json>> otherBoards{};
    std::optional<std::vector<ConversationTurn>> conversationHistory{};
    std::optional<ConversationState> messagesRaw{};
    std::optional<QString> userName{};
    std::optional<UserGender> userGender{};
    std::optional<QString> userDescription{};
};

// The backend's AI editing of one board. Calls keep nothing between them; a call cannot be stopped, only its
// answer ignored.
class BoardEditorService {
public:
    virtual ~BoardEditorService() = default;
    // Throws BoardEditException only.
    virtual QCoro::Task<BoardEditResponse> editBoard(BoardEditRequest request) = 0;
};

// POST ai/boards/edit, answered as JSON lines that are folded into one reply once the stream has ended.
class BackendBoardEditor : public BoardEditorService {
public:
    explicit BackendBoardEditor(TovakaApiClient& api) : api_(api) {}

    QCoro::Task<BoardEditResponse> editBoard(BoardEditRequest request) override;

    // The request body, in the key order the backend documents.
    static nlohmann::ordered_json requestBody(const BoardEditRequest& request);
    // The reply of these lines, as if a stream had sent them. Throws what reading an action throws, except an
    // unknown action type, which only skips that action.
    static BoardEditResponse foldReply(const QStringList& lines);

private:
    TovakaApiClient& api_;
};

// The short label of one edit action, in Hebrew whatever the UI language (it is what the model reads back).
QString describeAction(const BoardEditAction& action);
// Labels of the actions, each once in first-seen order; a repeated one gets " x<count>".
QStringList groupActionDescriptions(const std::vector<BoardEditAction>& actions);

}  // namespace tovaka
