#include "presentation/board/board_watch.h"

#include "core/util/describe_error.h"
#include "data/database/watched_query.h"

namespace tovaka {

BoardWatch::BoardWatch(BoardRepository& repository, QString boardId, QObject* parent)
    : QObject(parent), boardId_(std::move(boardId)) {
    // Callbacks arrive on the UI thread and stop with the subscription, which dies before the members it touches.
    subscription_ = repository.watchBoardById(boardId_).subscribe(
        [this](const BoardPtr& board) {
            status_ = WatchStatus::ready;
            board_ = board;
            error_ = nullptr;
            emit changed();
        },
        [this](std::exception_ptr error) {
            status_ = WatchStatus::failed;
            error_ = error;
            emit changed();
        });
}

BoardWatch::~BoardWatch() = default;

QString BoardWatch::errorMessage() const { return describeError(error_); }

BoardTilesWatch::BoardTilesWatch(TileRepository& repository, QString boardId, QObject* parent)
    : QObject(parent), boardId_(std::move(boardId)) {
    subscription_ = repository.watchTilesForBoard(boardId_).subscribe(
        [this](const TileList& tiles) {
            status_ = WatchStatus::ready;
            tiles_ = tiles;
            error_ = nullptr;
            emit changed();
        },
        [this](std::exception_ptr error) {
            status_ = WatchStatus::failed;
            error_ = error;
            emit changed();
        });
}

BoardTilesWatch::~BoardTilesWatch() = default;

QString BoardTilesWatch::errorMessage() const { return describeError(error_); }

}  // namespace tovaka
