/*
 * Builds each next progress value from the current one without changing it: every with- method
 * returns a copy with one edit, so the old and new values can be compared to see what changed.
 */
#include "data/services/board_set_progress.h"

namespace tovaka {

namespace {

// Copies the progress and edits one board; a negative or too large position gives back the copy
// unchanged instead of indexing out of range.
template <typename Change>
BoardSetProgress changed(const BoardSetProgress& progress, int position, Change change) {
    if (position < 0 || position >= int(progress.boards.size())) return progress;
    BoardSetProgress next = progress;
    change(next.boards[std::size_t(position)]);
    return next;
}

}  // namespace

BoardSetProgress BoardSetProgress::withPlan(const QStringList& names) const {
    // Starts from a fresh value, so boards and words from any earlier plan are dropped.
    BoardSetProgress next;
    for (const QString& name : names) {
        BoardProgress board;
        board.title = name;
        next.boards.push_back(std::move(board));
    }
    next.phase = BoardSetPhase::generating;
    return next;
}

BoardSetProgress BoardSetProgress::withWord(int position, const GeneratedWord& word) const {
    return changed(*this, position, [&word](BoardProgress& board) {
        board.words.push_back(word);
        if (board.status == BoardGenStatus::waiting) board.status = BoardGenStatus::generating;
    });
}

BoardSetProgress BoardSetProgress::withBoardStatus(int position, BoardGenStatus status) const {
    return changed(*this, position, [status](BoardProgress& board) { board.status = status; });
}

BoardSetProgress BoardSetProgress::withBoardSaved(int position) const {
    return changed(*this, position, [](BoardProgress& board) { board.saved = true; });
}

BoardSetProgress BoardSetProgress::withPhase(BoardSetPhase newPhase) const {
    BoardSetProgress next = *this;
    next.phase = newPhase;
    return next;
}

}  // namespace tovaka
