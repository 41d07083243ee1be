/*
 * Caches one board watch and one tile watch per id, each made on first request over its
 * repository.
 */
#include "presentation/board/board_watches.h"

namespace tovaka {

namespace {

template <typename W, typename Repository>
W& watchOf(QHash<QString, std::shared_ptr<W>>& watches, Repository& repository, const QString& boardId) {
    // An unknown id gets an empty slot from operator[], filled on the next line; a known id
    // returns its existing watch.
    auto& slot = watches[boardId];
    if (!slot) slot = std::make_shared<W>(repository, boardId);
    return *slot;
}

}  // namespace

BoardWatches::BoardWatches(BoardRepository& boards, TileRepository& tiles, QObject* parent)
    : QObject(parent), boards_(boards), tiles_(tiles) {}

BoardWatches::~BoardWatches() = default;

BoardWatch& BoardWatches::board(const QString& boardId) { return watchOf(boardWatches_, boards_, boardId); }

BoardTilesWatch& BoardWatches::tiles(const QString& boardId) { return watchOf(tileWatches_, tiles_, boardId); }

}  // namespace tovaka
