#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "data/services/backend_board_editor.h"
#include "data/services/board_edit_executor.h"
#include "presentation/board_edit/ai_chat/ai_chat_message.h"
#include "presentation/board_edit/ai_chat/ai_edit_chat_panel.h"

class QWidget;

namespace tovaka {

class AnalyticsService;
class AppIcons;
class BoardRepository;
class NeutralTextLanguage;
class TileRepository;
class UserSettingsState;

// What the board editor's AI chat works with. Every referenced object outlives the chat.
struct AiChatServices {
    // None: the chat cannot open ("The service is unavailable right now").
    BoardEditorService* editor = nullptr;
    BoardEditExecutor* executor = nullptr;
    BoardRepository& boards;
    TileRepository& tiles;
    UserSettingsState& userSettings;
    AnalyticsService& analytics;
    const NeutralTextLanguage& neutralText;
    const AppIcons* icons = nullptr;
    // The picture of the applying indicator.
    QPixmap mascot{};
    // The signed-in account's id, or none; only its boards (or, in a workspace, its patient's) reach the model.
    std::function<std::optional<QString>()> activeAccount{};
    // The patient whose workspace the editor was opened in.
    std::optional<QString> workspace{};
    // True while the platform asks for less motion: the panel is there at once.
    std::function<bool()> reduceMotion{};
};

// What applying one batch came to.
struct AiExecOutcome {
    bool success = false;
    int applied = 0;
    int skipped = 0;
    int notes = 0;
};

// The board editor's side of the AI chat: the chat itself (messages, word count, the backend's kept state), the
// requests it sends, and the proposals it applies. Lives as long as the editor screen (a child of its body) and
// shows the panel over the editor's window while open.
class AiChatSession : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxWords = 150000;

    AiChatSession(AiChatServices services, QString boardId, QWidget* editorBody);
    ~AiChatSession() override;

    // Opens the panel under the AI tool button, unless it is open already.
    void open(QWidget* anchor);
    void close();
    AiEditChatPanel* panel() const { return panel_; }

    const std::vector<AiChatMessage>& messages() const { return messages_; }
    int wordCount() const { return wordCount_; }
    const ConversationState& keptState() const { return keptState_; }
    bool isExecuting() const { return executing_; }

    void addMessage(AiChatMessage message);
    void updateDecision(int index, const QString& decision);
    QCoro::Task<BoardEditResponse> callAiEditor(QString prompt, std::vector<ConversationTurn> history);
    // The boards the model may read about and link to: none when they cannot be read.
    QCoro::Task<std::optional<std::vector<nlohmann::ordered_json>>> otherBoardsPayload(BoardEntity board);
    void proposeActions(BoardEditActions actions);
    void accept(int index, BoardEditActions actions);
    void decline(int index);
    void clear();
    QCoro::Task<void> executeWithChat(BoardEditActions actions);

signals:
    // A batch ended (its result message is in the chat).
    void batchFinished();

private:
    QCoro::Task<AiExecOutcome> executeInline(BoardEditActions actions);
    QCoro::Task<BoardEditScope> scopeForBatch();
    void refreshPanel();
    void cancelRequest();

    AiChatServices s_;
    QString boardId_;
    QPointer<QWidget> body_;
    QPointer<AiEditChatPanel> panel_;
    std::vector<AiChatMessage> messages_;
    int wordCount_ = 0;
    ConversationState keptState_;
    std::optional<QString> lastPrompt_;
    bool executing_ = false;
    std::optional<QString> progress_;
    // Requests are numbered; a reply of a request at or below `droppedThrough_` (cancelled, or sent before a new
    // chat) keeps nothing.
    quint64 sentRequests_ = 0;
    quint64 droppedThrough_ = 0;
    // Every board that went out with a request of this chat: the only boards a proposal may link to.
    QSet<QString> sentBoardIds_;
};

}  // namespace tovaka
