#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include "data/services/board_translation_service.h"

namespace tovaka {

class Clock;
class TileDao;
class UndoRedoService;

// What a translation changed on the board.
struct TranslationWriteOutcome {
    int changedTiles = 0;
    bool renamed = false;
};

// Stores a board translation: the new words and vowel points of its tiles, its new name and the one undo entry
// that restores them, all in one transaction, so that a failure part-way leaves the board as it was and no entry
// points at a half-translated board.
class BoardTranslationWriter {
public:
    // Everything must outlive the writer; the tiles and the undo history share one database.
    BoardTranslationWriter(TileDao& tiles, UndoRedoService& undo, const Clock& clock);

    // Only tiles in `tileIds` change (the tiles the translation was worked out for; a tile added since then, or
    // deleted, is left alone). Fails with BoardNotFoundException when the board is gone and with the database's
    // error otherwise; either way nothing is written. Records no entry when nothing changed.
    QCoro::Task<TranslationWriteOutcome> apply(QString boardId, QSet<QString> tileIds, BoardTranslationResult result);

private:
    TileDao& tiles_;
    UndoRedoService& undo_;
    const Clock& clock_;
};

}  // namespace tovaka
