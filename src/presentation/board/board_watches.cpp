#include "presentation/board/board_watches.h"

namespace tovaka {

BoardWatches::BoardWatches(BoardRepository& boards, TileRepository& tiles, QObject* parent)
    : QObject(parent), boards_(boards), tiles_(tiles) {}

BoardWatches::~BoardWatches() = default;

BoardWatch& BoardWatches::board(const QString& boardId) {
    auto& slot = boardWatches_[boardId];
    if (!slot) slot = std::make_shared<BoardWatch>(boards_, boardId);
    return *slot;
}

BoardTilesWatch& BoardWatches::tiles(const QString& boardId) {
    auto& slot = tileWatches_[boardId];
    if (!slot) slot = std::make_shared<BoardTilesWatch>(tiles_, boardId);
    return *slot;
}

}  // namespace tovaka
