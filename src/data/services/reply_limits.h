#pragma once

#include <QString>
#include <QtGlobal>

#include "core/localization/app_localizations.h"
#include "data/services/api_exception.h"

namespace tovaka {

// How much of an AI reply the program reads. Replies are written by a model (or by whoever stands between us and
// the backend), so every line, text and list has a bound; each is far beyond what a real reply holds, and a
// reply past one fails with a clear error instead of being read on and on.
namespace reply_limits {
// One streamed line (UTF-8 bytes). The largest real lines are an AI edit's conversation state, a few hundred
// kilobytes at most.
inline constexpr qsizetype kMaxLineBytes = qsizetype(8) * 1024 * 1024;
// A tile's word, a link's word, a picture's word (characters). Real words are a few characters, phrases a few
// dozen.
inline constexpr int kMaxWordLength = 200;
// A board's name (characters), as long as a folder's name may be.
inline constexpr int kMaxNameLength = 200;
// Boards named by one generated set. A plan holds a handful; a board per letter of an alphabet still fits. The
// progress of a run holds every word of every board, so this bound also bounds what each of its updates costs.
inline constexpr int kMaxBoardsInSet = 32;
// Actions of one AI edit. Rebuilding a full board and adding a few new ones takes a few hundred.
inline constexpr int kMaxEditActions = 4096;
// Tiles of one imported board. A board shows at most 16 × 8 = 128.
inline constexpr int kMaxImportedTiles = 1024;
}  // namespace reply_limits

// Which bound a reply went past.
enum class ReplyLimit { lineLength, wordLength, nameLength, boardsInSet, editActions, importedTiles };

// The bound of a limit, in its unit (bytes, characters, boards, actions, tiles).
inline qint64 replyLimitMaximum(ReplyLimit limit) {
    switch (limit) {
        case ReplyLimit::lineLength:
            return reply_limits::kMaxLineBytes;
        case ReplyLimit::wordLength:
            return reply_limits::kMaxWordLength;
        case ReplyLimit::nameLength:
            return reply_limits::kMaxNameLength;
        case ReplyLimit::boardsInSet:
            return reply_limits::kMaxBoardsInSet;
        case ReplyLimit::editActions:
            return reply_limits::kMaxEditActions;
        case ReplyLimit::importedTiles:
            return reply_limits::kMaxImportedTiles;
    }
    return 0;
}

// What went wrong, for the user, in the catalogue's language.
inline QString replyLimitMessage(const AppLocalizations& l10n, ReplyLimit limit) {
    const QString bound = QString::number(replyLimitMaximum(limit));
    switch (limit) {
        case ReplyLimit::lineLength:
            return l10n.text(MessageId::aiReplyTooLong);
        case ReplyLimit::wordLength:
            return l10n.text(MessageId::aiReplyWordTooLong, {bound});
        case ReplyLimit::nameLength:
            return l10n.text(MessageId::aiReplyNameTooLong, {bound});
        case ReplyLimit::boardsInSet:
            return l10n.text(MessageId::aiReplyTooManyBoards, {bound});
        case ReplyLimit::editActions:
            return l10n.text(MessageId::aiReplyTooManyActions, {bound});
        case ReplyLimit::importedTiles:
            return l10n.text(MessageId::aiReplyTooManyTiles, {bound});
    }
    return QString();
}

// An AI reply went past one of the bounds above. Its what() is an English line for the logs; a screen shows
// replyLimitMessage in its own language.
class ReplyLimitException : public ReplyFormatException {
public:
    explicit ReplyLimitException(ReplyLimit limit) : ReplyFormatException(logLine(limit)), limit_(limit) {}

    ReplyLimit limit() const { return limit_; }

private:
    static QString logLine(ReplyLimit limit) {
        const QString bound = QString::number(replyLimitMaximum(limit));
        switch (limit) {
            case ReplyLimit::lineLength:
                return QStringLiteral("Reply line longer than %1 bytes").arg(bound);
            case ReplyLimit::wordLength:
                return QStringLiteral("Reply word longer than %1 characters").arg(bound);
            case ReplyLimit::nameLength:
                return QStringLiteral("Reply board name longer than %1 characters").arg(bound);
            case ReplyLimit::boardsInSet:
                return QStringLiteral("Reply names more than %1 boards").arg(bound);
            case ReplyLimit::editActions:
                return QStringLiteral("Reply proposes more than %1 actions").arg(bound);
            case ReplyLimit::importedTiles:
                return QStringLiteral("Reply holds more than %1 tiles").arg(bound);
        }
        return QString();
    }

    ReplyLimit limit_;
};

// Throw ReplyLimitException for a word or a board name past its bound.
inline void checkWordLength(const QString& word) {
    if (word.size() > reply_limits::kMaxWordLength) throw ReplyLimitException(ReplyLimit::wordLength);
}
inline void checkNameLength(const QString& name) {
    if (name.size() > reply_limits::kMaxNameLength) throw ReplyLimitException(ReplyLimit::nameLength);
}

}  // namespace tovaka
