/*
 * Holds an optional board id and emits changed only when it really changes. take reads the value
 * and then clears it through set, so taking a set value emits once.
 */
#include "presentation/board/pending_return_board.h"

namespace tovaka {

PendingReturnBoard::PendingReturnBoard(QObject* parent) : QObject(parent) {}

void PendingReturnBoard::set(std::optional<QString> boardId) {
    if (boardId == boardId_) return;
    boardId_ = std::move(boardId);
    emit changed();
}

std::optional<QString> PendingReturnBoard::take() {
    std::optional<QString> taken = boardId_;
    clear();
    return taken;
}

}  // namespace tovaka
