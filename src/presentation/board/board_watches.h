#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

#include "presentation/board/board_watch.h"

namespace tovaka {

// The keyed watches of one pair of repositories: one board watch and one tile-list watch per board id, made on
// the first ask and kept (and watching) for this object's life. The composition root keeps one over the own
// repositories and one over the inspection repositories.
class BoardWatches : public QObject {
    Q_OBJECT
public:
    BoardWatches(BoardRepository& boards, TileRepository& tiles, QObject* parent = nullptr);
    ~BoardWatches() override;

    BoardWatch& board(const QString& boardId);
    BoardTilesWatch& tiles(const QString& boardId);

    BoardRepository& boardRepository() { return boards_; }
    TileRepository& tileRepository() { return tiles_; }

private:
    BoardRepository& boards_;
    TileRepository& tiles_;
    QHash<QString, std::shared_ptr<BoardWatch>> boardWatches_;
    QHash<QString, std::shared_ptr<BoardTilesWatch>> tileWatches_;
};

}  // namespace tovaka
