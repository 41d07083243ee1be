/*
 * Holds one AI edit chat for a board: its messages, their word count, the backend's raw
 * conversation state and the request counters. open() builds an AiEditChatPanel whose callbacks
 * lead back to these methods, and every change to the state ends in refreshPanel(), which pushes a
 * fresh view. A send reads the board, its tiles, the user settings and the other boards, then
 * calls the editor service. Replies to requests numbered up to droppedThrough_ do not replace the
 * kept state. Accepting a proposal marks it and runs executeWithChat → executeInline → the
 * executor, which reports through a toast, a status note and batchFinished.
 */
#include "presentation/board_edit/ai_chat/ai_chat_session.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QWidget>

#include "core/localization/app_localizations.h"
#include "core/localization/l10n.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/providers/user_settings_state.h"
#include "data/services/analytics_service.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/board_edit/ai_chat/ai_edit_chat_panel.h"
#include "presentation/widgets/app_toast.h"

namespace tovaka {

namespace {

using Json = nlohmann::ordered_json;

// The loop in otherBoardsPayload checks this cap before any filter, so the payload never holds
// more than 40 entries.
constexpr std::size_t kMaxOtherBoards = 40;

// GCC 12 cannot compile QStringLiteral inside a coroutine body; the fixed texts come from here.
QString managedRole() { return QStringLiteral("managed"); }
QString keyboardName() { return QStringLiteral("מקלדת עברית"); }
QString quotaErrorType() { return QStringLiteral("quota"); }
QString aiErrorType() { return QStringLiteral("ai_error"); }

// A board of the signed-in account's lists: its own, or one without an account; without an account, any.
bool inAccountScope(const BoardEntity& board, const std::optional<QString>& account) {
    // No signed-in account: every board passes. A board without an account: it passes. Otherwise
    // the two ids must match.
    return !account || !board.accountUserId || board.accountUserId == account;
}

// Copies the tiles out of their pointers, without dynamic-row tiles. Both the request and the
// executor use this, so both see the same set of tiles.
std::vector<TileEntity> withoutDynamicRow(const TileList& tiles) {
    std::vector<TileEntity> kept;
    for (const auto& tile : tiles)
        if (!tile->isDynamicRow) kept.push_back(*tile);
    return kept;
}

// Example: success, applied 3, skipped 1 gives the applied text for 3, then ". " and the skipped
// suffix for 1. The dropped-links note is added only when nothing was skipped but the executor
// returned messages.
QString resultMessage(const AiExecOutcome& outcome, const AppLocalizations& l10n) {
    QString text;
    if (outcome.success)
        text = l10n.text(MessageId::aiChatChangesApplied, {QString::number(outcome.applied)});
    else if (outcome.applied == 0)
        text = l10n.text(MessageId::aiChatCouldNotApply);
    else
        text = l10n.text(MessageId::aiChatPartlyApplied, {QString::number(outcome.applied)});
    if (outcome.skipped > 0)
        text += QStringLiteral(". ") + l10n.text(MessageId::aiChatSkippedSuffix, {QString::number(outcome.skipped)});
    else if (outcome.notes > 0)
        text += QStringLiteral(". ") + l10n.text(MessageId::aiChatLinksDropped);
    return text;
}

void showOutcomeToast(QWidget* body, const AiExecOutcome& outcome) {
    if (!body) return;
    const AppLocalizations& l10n = AppLocalizations::of(body);
    // The toast ignores the applied count on failure. Any skipped action turns the success toast
    // into an info toast carrying both counts.
    if (!outcome.success) {
        AppToast::show(body, l10n.text(MessageId::aiChatExecFailed), ToastType::error);
    } else if (outcome.skipped == 0) {
        AppToast::show(body, l10n.text(MessageId::aiChatChangesApplied, {QString::number(outcome.applied)}),
                       ToastType::success);
    } else {
        AppToast::show(body,
                       l10n.text(MessageId::aiChatAppliedSkipped,
                                 {QString::number(outcome.applied), QString::number(outcome.skipped)}),
                       ToastType::info);
    }
}

}  // namespace

AiChatSession::AiChatSession(AiChatServices services, QString boardId, QWidget* editorBody)
    : QObject(editorBody), s_(std::move(services)), boardId_(std::move(boardId)), body_(editorBody) {
    setObjectName(QStringLiteral("aiChatSession"));
}

// The panel's parent is the window, not the session, so the session deletes it itself. The
// QPointer is null if the panel is already gone.
AiChatSession::~AiChatSession() { delete panel_.data(); }

void AiChatSession::open(QWidget* anchor) {
    if (!body_) return;
    if (!s_.editor) {
        AppToast::show(body_, AppLocalizations::of(body_).text(MessageId::aiChatUnavailable), ToastType::error);
        return;
    }
    // A second open() while a panel exists does nothing.
    if (panel_) return;
    QRect anchorRect;
    // The anchor's rectangle in global coordinates. It stays empty when there is no anchor or the
    // anchor is hidden.
    if (anchor && anchor->isVisible()) anchorRect = QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    // Only onClose captures this guard, because its queued call may arrive after the session is
    // destroyed.
    QPointer<AiChatSession> self(this);
    AiEditChatPanelCallbacks callbacks{
        .onAddMessage = [this](AiChatMessage message) { addMessage(std::move(message)); },
        .onSend =
            [this](QString prompt, std::vector<ConversationTurn> history) {
                return callAiEditor(std::move(prompt), std::move(history));
            },
        .onActions = [this](BoardEditActions actions) { proposeActions(std::move(actions)); },
        .onAccept = [this](int index, BoardEditActions actions) { accept(index, std::move(actions)); },
        .onDecline = [this](int index, BoardEditActions) { decline(index); },
        .onNewChat = [this] { clear(); },
        // Closing from inside one of the panel's own handlers: the panel goes once they have returned.
        .onClose =
            [self] {
                if (self) QMetaObject::invokeMethod(self.data(), &AiChatSession::close, Qt::QueuedConnection);
            },
        .onCancel = [this] { cancelRequest(); },
    };
    QWidget* window = body_->window();
    panel_ = new AiEditChatPanel(anchorRect, std::move(callbacks), s_.icons, s_.neutralText, s_.mascot, window);
    panel_->setGeometry(window->rect());
    // Animations are off only when a reduceMotion callback exists and returns true.
    panel_->setAnimationsEnabled(!(s_.reduceMotion && s_.reduceMotion()));
    refreshPanel();
    panel_->show();
    panel_->raise();
}

void AiChatSession::close() {
    if (!panel_) return;
    // panel_ is cleared before hiding, so refreshPanel() ignores the dying panel and a later
    // open() can build a new one.
    AiEditChatPanel* panel = panel_;
    panel_ = nullptr;
    panel->hide();
    panel->deleteLater();
}

void AiChatSession::refreshPanel() {
    if (!panel_) return;
    panel_->setView(AiChatView{.messages = messages_,
                               .isAtMaxLength = wordCount_ >= kMaxWords,
                               .isExecuting = executing_,
                               .progress = progress_});
}

void AiChatSession::addMessage(AiChatMessage message) {
    // A removal drops only the entry; its words stay counted in wordCount_.
    if (message.role == ai_chat_roles::removeLast) {
        if (!messages_.empty()) messages_.pop_back();
    } else {
        // Proposals carry no text, yet chatWordCount("") is 1, so each one adds a word.
        wordCount_ += chatWordCount(message.text);
        messages_.push_back(std::move(message));
    }
    refreshPanel();
}

void AiChatSession::updateDecision(int index, const QString& decision) {
    // An index outside the list is ignored.
    if (index < 0 || index >= int(messages_.size())) return;
    messages_[std::size_t(index)] = messages_[std::size_t(index)].withDecision(decision);
    refreshPanel();
}

// Marks every request sent so far as dropped. The request still finishes, but its reply's state is
// not kept.
void AiChatSession::cancelRequest() { droppedThrough_ = sentRequests_; }

void AiChatSession::clear() {
    messages_.clear();
    wordCount_ = 0;
    keptState_.clear();
    // A reply still on its way belongs to the old chat: it must not bring the old conversation back.
    droppedThrough_ = sentRequests_;
    refreshPanel();
}

// Lists the other boards the model may link to. A managed board draws on the mirrors by role for
// the workspace, or failing that for the board's counterpart. Any other board draws on all boards
// plus the built-in mirrors. A failed lookup gives nullopt, so no list is sent, which differs from
// an empty list.
QCoro::Task<std::optional<std::vector<Json>>> AiChatSession::otherBoardsPayload(BoardEntity board) {
    const std::optional<QString> account = s_.activeAccount ? s_.activeAccount() : std::nullopt;
    const std::optional<QString> patient = s_.workspace ? s_.workspace : board.remoteCounterpartUserId;
    BoardList candidates;
    try {
        if (board.remoteRole == managedRole() && patient) {
            QCoro::Task<BoardList> reading = s_.boards.getMirrorsByRole(managedRole(), account, *patient);
            candidates = co_await reading;
        } else {
            QCoro::Task<BoardList> own = s_.boards.getAllBoards();
            candidates = co_await own;
            QCoro::Task<BoardList> mirrors = s_.boards.getBuiltinMirrors();
            const BoardList builtin = co_await mirrors;
            candidates.insert(candidates.end(), builtin.begin(), builtin.end());
        }
    } catch (...) {
        qCWarning(lcBoard).noquote() << "[BoardEditScreen] otherBoards lookup failed:"
                                     << describeError(std::current_exception());
        co_return std::nullopt;
    }
    std::vector<Json> payload;
    QSet<QString> taken;
    for (const BoardPtr& candidate : candidates) {
        if (payload.size() >= kMaxOtherBoards) break;
        const BoardEntity& b = *candidate;
        // Boards of other accounts on this device never go to the model.
        if (!inAccountScope(b, account)) continue;
        // Folders, deleted boards, the board itself and repeated ids are skipped; a built-in
        // mirror may repeat an id already listed.
        if (b.isFolder || b.deletedAt || b.id == board.id || taken.contains(b.id)) continue;
        taken.insert(b.id);
        payload.push_back(Json{{"id", b.id.toStdString()},
                               {"name", b.name.toStdString()},
                               {"gridColumns", b.gridColumns},
                               {"gridRows", b.gridRows},
                               {"isLocked", b.isLocked}});
    }
    co_return payload;
}

QCoro::Task<BoardEditResponse> AiChatSession::callAiEditor(QString prompt, std::vector<ConversationTurn> history) {
    QPointer<AiChatSession> self(this);
    lastPrompt_ = prompt;
    // The number is taken before any await, so a cancel while the board is still being read
    // already covers this request.
    const quint64 request = ++sentRequests_;
    if (!s_.editor) throw std::runtime_error("The AI editor is not available");
    BoardEditorService* editor = s_.editor;
    QCoro::Task<BoardPtr> reading = s_.boards.getBoardById(boardId_);
    const BoardPtr board = co_await reading;
    if (!board) throw std::runtime_error("The board is not loaded");
    // The session may be destroyed during any await; each await is followed by this check.
    if (!self) throw std::runtime_error("The editor closed");
    QCoro::Task<TileList> readingTiles = s_.tiles.getTilesForBoard(boardId_);
    const TileList tiles = co_await readingTiles;
    if (!self) throw std::runtime_error("The editor closed");
    const std::optional<UserSettings> settings = s_.userSettings.current();
    QCoro::Task<std::optional<std::vector<Json>>> listing = otherBoardsPayload(*board);
    std::optional<std::vector<Json>> others = co_await listing;
    if (!self) throw std::runtime_error("The editor closed");
    if (others)
        for (const Json& entry : *others) sentBoardIds_.insert(QString::fromStdString(entry["id"].get<std::string>()));

    BoardEditRequest body{
        .prompt = prompt, .board = *board, .tiles = withoutDynamicRow(tiles), .otherBoards = std::move(others)};
    // History and kept state are set only when non-empty, so those fields otherwise keep their
    // defaults.
    if (!history.empty()) body.conversationHistory = std::move(history);
    if (!keptState_.empty()) body.messagesRaw = keptState_;
    if (settings) {
        body.userName = settings->userName;
        body.userGender = settings->userGender;
        body.userDescription = settings->userDescription;
    }
    try {
        QCoro::Task<BoardEditResponse> asking = editor->editBoard(std::move(body));
        BoardEditResponse reply = co_await asking;
        // A reply the user gave up on (or one of a chat since cleared) must not replace the current state.
        if (self && request > droppedThrough_) keptState_ = conversationStateOf(reply);
        co_return reply;
    } catch (const BoardEditException& e) {
        // Only a quota error on a live session is turned into a reply. It becomes a plain message
        // carrying the unchanged kept state, shown in the chat as well as in a toast.
        if (!e.isQuotaExhausted() || !self) throw;
        const QString message = aiQuotaExhaustedMessage(
            AppLocalizations::of(body_), e.quotaResetsAt() ? std::optional(e.quotaResetsAt()->date()) : std::nullopt);
        s_.analytics.aiEditFailed(boardId_, quotaErrorType(), 0);
        if (body_) AppToast::show(body_, message, std::chrono::seconds(6), ToastType::error);
        co_return BoardEditMessage{.message = message, .messagesRaw = keptState_};
    }
}

void AiChatSession::proposeActions(BoardEditActions actions) {
    // An empty proposal gets a status note with a count of 0 instead of a proposal entry.
    if (actions.actions.empty()) {
        // Nothing was proposed: nothing to apply, and nothing to undo later.
        addMessage(AiChatMessage{
            .role = ai_chat_roles::system,
            .text = AppLocalizations::of(body_).text(MessageId::aiChatChangesApplied, {QString::number(0)})});
        return;
    }
    addMessage(AiChatMessage{.role = ai_chat_roles::proposal,
                             .text = QString(),
                             .actions = std::move(actions),
                             .decision = QStringLiteral("pending")});
}

void AiChatSession::accept(int index, BoardEditActions actions) {
    updateDecision(index, QStringLiteral("accepted"));
    // The task is not awaited here. The end of the batch shows in the chat and through
    // batchFinished.
    auto running = executeWithChat(std::move(actions));
    Q_UNUSED(running);
}

void AiChatSession::decline(int index) {
    updateDecision(index, QStringLiteral("declined"));
    const AppLocalizations& l10n = AppLocalizations::of(body_);
    // The decline is recorded as a user message, so the backend reads it in the history; the
    // status note after it is left out of the history.
    addMessage(AiChatMessage{.role = ai_chat_roles::user, .text = l10n.text(MessageId::aiChatUserDeclined)});
    addMessage(AiChatMessage{.role = ai_chat_roles::system, .text = l10n.text(MessageId::aiChatInstead)});
}

// The keyboard board is the first locked, non-folder board in the account's scope with the fixed
// name. If the lookup fails, the scope still goes out with its linkable ids but without a keyboard
// board.
QCoro::Task<BoardEditScope> AiChatSession::scopeForBatch() {
    BoardEditScope scope{.linkableBoardIds = sentBoardIds_};
    const std::optional<QString> account = s_.activeAccount ? s_.activeAccount() : std::nullopt;
    try {
        QCoro::Task<BoardList> reading = s_.boards.getAllBoards();
        const BoardList boards = co_await reading;
        for (const BoardPtr& board : boards) {
            if (board->isLocked && !board->isFolder && board->name == keyboardName() &&
                inAccountScope(*board, account)) {
                scope.keyboardBoardId = board->id;
                break;
            }
        }
    } catch (...) {
        qCWarning(lcBoard).noquote() << "[BoardEditScreen] keyboard board lookup failed:"
                                     << describeError(std::current_exception());
    }
    co_return scope;
}

QCoro::Task<AiExecOutcome> AiChatSession::executeInline(BoardEditActions actions) {
    QPointer<AiChatSession> self(this);
    QElapsedTimer stopwatch;
    stopwatch.start();
    // progress_ is engaged here only after executeWithChat has set it. The loop leaves it on the
    // last action's description.
    if (progress_)
        for (const BoardEditAction& action : actions.actions) progress_ = describeAction(action);
    refreshPanel();
    QCoro::Task<BoardPtr> reading = s_.boards.getBoardById(boardId_);
    const BoardPtr board = co_await reading;
    // A missing board or a destroyed session ends the batch without calling the executor.
    if (!board || !self) co_return AiExecOutcome{};
    QCoro::Task<TileList> readingTiles = s_.tiles.getTilesForBoard(boardId_);
    const TileList allTiles = co_await readingTiles;
    const std::vector<TileEntity> tiles = withoutDynamicRow(allTiles);
    if (!self) co_return AiExecOutcome{};
    QCoro::Task<BoardEditScope> scoping = scopeForBatch();
    BoardEditScope scope = co_await scoping;
    if (!self) co_return AiExecOutcome{};

    // The executor stores the whole batch and its one undo entry together, or nothing of it.
    BoardEditExecutor* executor = s_.executor;
    // Everything the rest needs is copied to locals, because no check of self follows the
    // executor's await and this is not touched after it.
    AnalyticsService* analytics = &s_.analytics;
    const QString boardId = boardId_;
    const QString prompt = lastPrompt_.value_or(QString());
    QPointer<QWidget> body = body_;
    BoardEditResult result{.success = false};
    // With no executor, result stays a failure, so the failure analytics and the error toast
    // follow.
    if (executor) {
        QCoro::Task<BoardEditResult> running =
            executor->execute(actions.actions, boardId, tiles, *board, std::move(scope));
        result = co_await running;
    }
    const AiExecOutcome outcome{.success = result.success,
                                .applied = result.applied,
                                .skipped = result.skipped,
                                .notes = int(result.messages.size())};
    if (outcome.success)
        analytics->aiEditCompleted(boardId, outcome.applied, stopwatch.elapsed(), prompt);
    else
        analytics->aiEditFailed(boardId, aiErrorType(), 1);
    showOutcomeToast(body, outcome);
    co_return outcome;
}

QCoro::Task<void> AiChatSession::executeWithChat(BoardEditActions actions) {
    QPointer<AiChatSession> self(this);
    executing_ = true;
    progress_ = QString();
    refreshPanel();
    AiExecOutcome outcome;
    bool failed = false;
    // An exception thrown while applying is only logged. The chat then gets no result note, but
    // batchFinished is still emitted.
    try {
        QCoro::Task<AiExecOutcome> running = executeInline(std::move(actions));
        outcome = co_await running;
    } catch (...) {
        qCWarning(lcBoard).noquote() << "[BoardEditScreen] applying AI actions failed:"
                                     << describeError(std::current_exception());
        failed = true;
    }
    // If the session was destroyed meanwhile, it returns without touching members and without
    // emitting batchFinished.
    if (!self) co_return;
    executing_ = false;
    progress_.reset();
    refreshPanel();
    // body_ is needed to look up the localizations for the result text.
    if (!failed && body_)
        addMessage(
            AiChatMessage{.role = ai_chat_roles::system, .text = resultMessage(outcome, AppLocalizations::of(body_))});
    emit batchFinished();
}

}  // namespace tovaka
