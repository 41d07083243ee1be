/*
 * Sends a board edit prompt to the backend and turns its JSON-lines reply into either a list of
 * edit actions or a text message, each with the conversation state to send back next time.
 * editBoard builds the body with requestBody, feeds each streamed line to a ReplyFold and asks it
 * for the result once the stream ends; foldReply does the same for lines already in hand. Failures
 * are mapped to BoardEditException through the generator's failure mapping. describeAction and
 * groupActionDescriptions make short labels for proposed actions.
 */
#include "data/services/backend_board_editor.h"

#include <QLoggingCategory>
#include <QMap>

#include "core/util/json_format_exception.h"
#include "core/util/json_parse.h"
#include "core/util/log_categories.h"
#include "data/services/backend_board_generator.h"
#include "data/services/reply_limits.h"
#include "data/services/tovaka_api_client.h"

namespace tovaka {

namespace {

using Json = nlohmann::ordered_json;

std::string toStd(const QString& text) { return text.toStdString(); }

// What the reading of a reply keeps between lines.
class ReplyFold {
public:
    // Throws BoardEditActionTypeError for an action member of the wrong kind, and ReplyLimitException for more
    // actions than one edit may have or a word or board name past its bound.
    void add(const QString& line) {
        // Unparsable lines, non-objects and events without a string type are ignored, so a garbled
        // or unknown event does not end the reply.
        const Json event = parseJsonOrDiscarded(line.toStdString());
        if (event.is_discarded() || !event.is_object()) return;
        const auto type = event.find("type");
        if (type == event.end() || !type->is_string()) return;
        const std::string& name = type->get_ref<const std::string&>();
        if (name == "action") {
            const auto action = event.find("action");
            if (action == event.end() || !action->is_object()) return;
            // The count is checked before the action is read, so the first action past the limit
            // fails the whole reply instead of being dropped.
            if (actions_.size() >= std::size_t(reply_limits::kMaxEditActions))
                throw ReplyLimitException(ReplyLimit::editActions);
            try {
                BoardEditAction read = BoardEditAction::fromJson(*action);
                checkTexts(read);
                actions_.push_back(std::move(read));
            } catch (const JsonFormatException& e) {
                qCWarning(lcSystem).noquote() << "[BackendBoardEditor] Skipping malformed action:" << e.what();
            }
        } else if (name == "message") {
            const auto value = event.find("value");
            // The latest message event wins; one with a missing or non-string value sets an empty
            // text rather than nothing, so the reply becomes an empty message.
            text_ = value != event.end() && value->is_string() ? QString::fromStdString(value->get<std::string>())
                                                               : QString();
        } else if (name == "turn") {
            const auto messages = event.find("messages");
            if (messages == event.end() || !messages->is_array()) return;
            // Each turn event replaces the whole state; entries that are not objects are dropped.
            state_.clear();
            for (const Json& message : *messages)
                if (message.is_object()) state_.push_back(message);
        } else if (name == "error") {
            // Reading goes on; the reply becomes the apology once the stream has ended.
            failed_ = true;
        }
    }

    BoardEditResponse result() const {
        // An error event outranks everything read: collected actions and text are discarded and
        // the fixed apology is returned with the state.
        if (failed_)
            return BoardEditMessage{.message = QStringLiteral("לא הצלחתי לבצע את השינויים. אפשר לנסח אחרת?"),
                                    .messagesRaw = state_};
        // Actions win over text, and with neither an empty action list is returned. Example: one
        // message event alone gives a BoardEditMessage; the same message plus one action gives
        // BoardEditActions with that action.
        if (!actions_.empty() || !text_) return BoardEditActions{.actions = actions_, .messagesRaw = state_};
        return BoardEditMessage{.message = *text_, .messagesRaw = state_};
    }

private:
    // The texts that become a tile's word or a board's name.
    static void checkTexts(const BoardEditAction& action) {
        // Only fields that are present are checked, words against the word bound and the board
        // name against the name bound.
        if (action.wordHebrew) checkWordLength(*action.wordHebrew);
        if (action.imageWord) checkWordLength(*action.imageWord);
        if (action.boardName) checkNameLength(*action.boardName);
    }

    std::vector<BoardEditAction> actions_;
    std::optional<QString> text_;
    ConversationState state_;
    bool failed_ = false;
};

BoardEditException toEditException(const std::exception_ptr& failure) {
    // Reuses the generator's mapping, so edit failures carry the same message, transience, quota
    // and limit facts as generation failures.
    const BoardGenerationException mapped = BoardGenerationException::fromFailure(failure, "[BackendBoardEditor]");
    return {mapped.message(), mapped.isTransient(), mapped.isQuotaExhausted(), mapped.quotaResetsAt(),
            mapped.replyLimit()};
}

}  // namespace

const ConversationState& conversationStateOf(const BoardEditResponse& response) {
    // Both alternatives carry messagesRaw, so one generic lambda serves either.
    return std::visit([](const auto& reply) -> const ConversationState& { return reply.messagesRaw; }, response);
}

Json BackendBoardEditor::requestBody(const BoardEditRequest& request) {
    Json body = Json::object();
    body["prompt"] = toStd(request.prompt);
    body["board"] = request.board.toJson();
    Json tiles = Json::array();
    for (const TileEntity& tile : request.tiles) tiles.push_back(tile.toJson());
    body["tiles"] = std::move(tiles);
    // Optional fields are written only when set, and the conversation fields only when non-empty,
    // so the backend sees them as absent rather than as null or an empty list.
    if (request.otherBoards) body["otherBoards"] = Json(*request.otherBoards);
    if (request.userName) body["userName"] = toStd(*request.userName);
    if (request.userGender) body["userGender"] = toStd(storedName(*request.userGender));
    if (request.userDescription) body["userDescription"] = toStd(*request.userDescription);
    if (request.messagesRaw && !request.messagesRaw->empty()) body["messagesRaw"] = Json(*request.messagesRaw);
    if (request.conversationHistory && !request.conversationHistory->empty()) {
        Json history = Json::array();
        for (const ConversationTurn& turn : *request.conversationHistory)
            history.push_back(Json{{"role", toStd(turn.role)}, {"text", toStd(turn.text)}});
        body["conversationHistory"] = std::move(history);
    }
    return body;
}

BoardEditResponse BackendBoardEditor::foldReply(const QStringList& lines) {
    ReplyFold fold;
    for (const QString& line : lines) fold.add(line);
    return fold.result();
}

QCoro::Task<BoardEditResponse> BackendBoardEditor::editBoard(BoardEditRequest request) {
    ReplyFold fold;
    std::exception_ptr failure;
    try {
        NdjsonStream stream = api_.postNdjsonStream(QString::fromLatin1("/ai/boards/edit"), requestBody(request));
        while (true) {
            QCoro::Task<std::optional<QString>> reading = stream.next();
            // The task is stored before it is awaited; an empty optional marks the end of the
            // stream.
            const std::optional<QString> line = co_await reading;
            if (!line) break;
            fold.add(*line);
        }
    } catch (...) {
        // Leaving the block dropped the stream: the rest of the reply is abandoned before the failure is mapped.
        failure = std::current_exception();
    }
    // Every failure, whether from the request, the stream or the fold, becomes one
    // BoardEditException, so callers see only that type.
    if (failure) throw toEditException(failure);
    co_return fold.result();
}

QString describeAction(const BoardEditAction& action) {
    const auto named = [](const char* prefix, const std::optional<QString>& name, const char* fallback) -> QString {
        // An absent or empty name falls back to the generic label.
        if (name && !name->isEmpty()) return QString::fromUtf8(prefix) + *name;
        return QString::fromUtf8(fallback);
    };
    switch (action.type) {
        case BoardEditActionType::createTile:
            return named("ליצור: ", action.wordHebrew, "יצירת אריח");
        case BoardEditActionType::deleteTile:
            return QStringLiteral("מחיקת אריח");
        case BoardEditActionType::updateTile:
            return named("לעדכן: ", action.wordHebrew, "עדכון אריח");
        case BoardEditActionType::moveTile:
            return QStringLiteral("הזזת אריח");
        case BoardEditActionType::updateBoard:
            return QStringLiteral("עדכון הגדרות לוח");
        case BoardEditActionType::createBoard:
            return named("ליצור לוח: ", action.boardName, "יצירת לוח");
        case BoardEditActionType::organizeBoard:
            return QStringLiteral("סידור הלוח");
    }
    // A value outside the listed enumerators gives an empty label.
    return {};
}

QStringList groupActionDescriptions(const std::vector<BoardEditAction>& actions) {
    QStringList labels;
    // The map only counts; labels keeps first-seen order. Example: one create action and two
    // deletes give the create label, then the delete label with " x2" added.
    QMap<QString, int> counts;
    for (const BoardEditAction& action : actions) {
        const QString label = describeAction(action);
        if (!counts.contains(label)) labels << label;
        ++counts[label];
    }
    for (QString& label : labels) {
        const int count = counts.value(label);
        if (count > 1) label += QStringLiteral(" x%1").arg(count);
    }
    return labels;
}

}  // namespace tovaka
