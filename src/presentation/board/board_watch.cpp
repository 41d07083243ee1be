#include "presentation/board/board_watch.h"

#include "data/database/watched_query.h"

namespace tovaka {

namespace {

QString messageOf(std::exception_ptr error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

}  // namespace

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

QString BoardWatch::errorMessage() const { return messageOf(error_); }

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

QString BoardTilesWatch::errorMessage() const { return messageOf(error_); }

}  // namespace tovaka
