#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/util/alive_flag.h"
#include "domain/entities/board_entity.h"
#include "domain/entities/tile_entity.h"
#include "domain/models/board_edit_action.h"
#include "domain/repositories/tile_repository.h"

namespace tovaka {

class AacImageProvider;
class BoardRepository;
class UuidGenerator;

// What one accepted AI proposal did.
struct BoardEditResult {
    int applied = 0;
    // False when the batch failed; then nothing of it was stored.
    bool success = true;
    int skipped = 0;
    // One note per skipped action or dropped link, in action order.
    QStringList messages{};
    // The boards the batch created (and stored), in creation order.
    QStringList createdBoardIds{};
};

// What a batch may reach besides the edited board and the boards it creates itself: links may point only at the
// boards that went out with the request (the signed-in account's, or the patient's in a workspace).
struct BoardEditScope {
    QSet<QString> linkableBoardIds{};
    // The Hebrew keyboard board of this account, for the "builtin:keyboard" link.
    std::optional<QString> keyboardBoardId{};
};

// Everything one batch writes: stored together, with the one undo entry that restores the edited board.
struct BoardEditWrites {
    QString boardId{};
    // The edited board as it was when the batch was worked out; the undo entry's "before" board.
    BoardEntity boardBefore{};
    // New boards, stamped by the store like any new board (account, place in the list, sync mode).
    std::vector<BoardEntity> createdBoards{};
    // The edited board's new settings, when an action changed them.
    std::optional<BoardEntity> boardAfter{};
    TileWrites tiles{};
};

// Carries out the actions of an accepted AI proposal. The whole batch is worked out first and then stored at once
// through `commit`, so a failure leaves nothing behind. The model's answer is not trusted: tiles are written only
// on the edited board and the boards the batch creates, links only to the boards the request sent, ids are our
// own (a model's tileId is only a name for later actions of the batch, and a name that is already the id of a
// tile the batch holds fails the batch), pictures come from the catalog by word, and grids and cells are kept
// inside what a board can show. Working a batch out is linear in its size: each new tile costs the tiles of its
// own board.
class BoardEditExecutor {
public:
    struct Collaborators {
        BoardRepository& boards;
        TileRepository& tiles;
        AacImageProvider& images;
        UuidGenerator& uuids;
        // The vowel points of a new word, or none.
        std::function<QCoro::Task<std::optional<QString>>(QString word, QString category)> nikudFor;
        // "he", "ar" or "en" for the words of a board (the UI language when there are none).
        std::function<QString(const QStringList& words)> wordLanguage;
        // Stores one batch in one transaction with its undo entry; throws when nothing could be stored.
        std::function<QCoro::Task<void>(BoardEditWrites writes)> commit;
    };

    explicit BoardEditExecutor(Collaborators collaborators);

    // Never throws: a failure is reported in the result. `tiles` are the edited board's tiles (the dynamic row left
    // out).
    QCoro::Task<BoardEditResult> execute(std::vector<BoardEditAction> actions, QString boardId,
                                         std::vector<TileEntity> tiles, BoardEntity board, BoardEditScope scope);

    // The board palette entry nearest to a colour text ("#RGB" or "#RRGGBB"); other texts come back unchanged.
    static QString snapBoardBackground(const QString& color);

private:
    Collaborators c_;
    AliveFlag alive_;
};

}  // namespace tovaka
