#pragma once

#include <QObject>
#include <QPointer>

#include "domain/repositories/board_repository.h"

namespace tovaka {

class Database;

// The boards of the device as the home screen and the player see them: every live own board, highest sort
// order first. Read again after every committed change to the boards table; empty until the first read.
class AllBoardsState : public QObject {
    Q_OBJECT
public:
    // Both must outlive this object.
    AllBoardsState(BoardRepository& boards, Database& database, QObject* parent = nullptr);

    const BoardList& boards() const { return boards_; }
    bool isLoaded() const { return loaded_; }
    void refresh();

signals:
    void changed();

private:
    static QCoro::Task<void> load(QPointer<AllBoardsState> self, quint64 generation);

    BoardRepository& repository_;
    BoardList boards_;
    bool loaded_ = false;
    quint64 generation_ = 0;
};

}  // namespace tovaka
