/*
 * Turns the chat's message list into the conversation the backend reads back, and counts a text's
 * words for the chat's length limit. buildChatHistory walks the messages in order: status notes
 * and removal requests are dropped, and each proposal becomes a model turn built from its grouped
 * action labels.
 */
#include "presentation/board_edit/ai_chat/ai_chat_message.h"

#include <QRegularExpression>

#include "core/localization/app_localizations.h"

namespace tovaka {

std::vector<ConversationTurn> buildChatHistory(const std::vector<AiChatMessage>& messages,
                                               const AppLocalizations& l10n) {
    std::vector<ConversationTurn> turns;
    for (const AiChatMessage& message : messages) {
        if (message.role == ai_chat_roles::system || message.role == ai_chat_roles::removeLast) continue;
        if (message.role == ai_chat_roles::proposal) {
            // With labels ["Add tile", "Rename"] the turn is the heading, then "- Add tile" and "-
            // Rename", one per line. A proposal without actions, or whose actions group to no
            // labels, gets the short text instead.
            const QStringList labels =
                message.actions ? groupActionDescriptions(message.actions->actions) : QStringList();
            if (labels.isEmpty()) {
                turns.push_back({ai_chat_roles::model, l10n.text(MessageId::aiChatProposedShort)});
                continue;
            }
            QStringList lines;
            for (const QString& label : labels) lines << QStringLiteral("- ") + label;
            turns.push_back({ai_chat_roles::model,
                             l10n.text(MessageId::aiChatProposedHeading) + QLatin1Char('\n') + lines.join('\n')});
            continue;
        }
        turns.push_back({message.role, message.text});
    }
    return turns;
}

int chatWordCount(const QString& text) {
    // Splitting keeps empty pieces, so "" counts 1, "a b" counts 2 and " a" also counts 2.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return int(text.split(space).size());
}

}  // namespace tovaka
