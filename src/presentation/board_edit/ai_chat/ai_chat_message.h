#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "data/services/backend_board_editor.h"

namespace tovaka {

class AppLocalizations;

// One entry of the AI edit chat. Roles: "user" (a request, or the note that a proposal was declined), "model"
// (an answer or a failure notice), "system" (a status note), "proposed_actions" (a proposal: no text, the actions,
// a decision) and "_remove_last" (not a message: asks the list to drop its last entry).
struct AiChatMessage {
    QString role{};
    QString text{};
    std::optional<BoardEditActions> actions{};
    // "pending", "accepted" or "declined"; none counts as pending.
    std::optional<QString> decision{};

    AiChatMessage withDecision(QString newDecision) const {
        AiChatMessage copy = *this;
        copy.decision = std::move(newDecision);
        return copy;
    }
    bool isPending() const { return decision.value_or(QStringLiteral("pending")) == QLatin1String("pending"); }
};

namespace ai_chat_roles {
inline const QString user = QStringLiteral("user");
inline const QString model = QStringLiteral("model");
inline const QString system = QStringLiteral("system");
inline const QString proposal = QStringLiteral("proposed_actions");
inline const QString removeLast = QStringLiteral("_remove_last");
}  // namespace ai_chat_roles

// The turns the backend reads back: status notes left out, proposals summarised by their labels (in the UI
// language), every other message as it stands.
std::vector<ConversationTurn> buildChatHistory(const std::vector<AiChatMessage>& messages,
                                               const AppLocalizations& l10n);

// The whitespace-separated pieces of a text, as the chat's length counts them (an empty text counts 1).
int chatWordCount(const QString& text);

}  // namespace tovaka
