#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <memory>
#include <utility>

#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "domain/repositories/watched.h"

namespace tovaka {

enum class WatchStatus { loading, ready, failed };

// What every watch of one board's data shares: loading until the first answer, ready with each value, failed
// with an error (the last value is kept through it). Signals live here because a template cannot have them.
class BoardWatchBase : public QObject {
    Q_OBJECT
public:
    const QString& boardId() const { return boardId_; }
    WatchStatus status() const { return status_; }
    bool isLoading() const { return status_ == WatchStatus::loading; }
    bool isReady() const { return status_ == WatchStatus::ready; }
    bool hasFailed() const { return status_ == WatchStatus::failed; }

    std::exception_ptr error() const { return error_; }
    QString errorMessage() const;

signals:
    // After every change of status or value.
    void changed();

protected:
    BoardWatchBase(QString boardId, QObject* parent) : QObject(parent), boardId_(std::move(boardId)) {}

    void becomeReady();
    void fail(std::exception_ptr error);

private:
    QString boardId_;
    WatchStatus status_ = WatchStatus::loading;
    std::exception_ptr error_;
};

// One watched value of a board, straight from the database. The subscription starts in the constructor and
// ends with the object; every value the source passes on is taken as it is, so entities keep their identity.
template <typename T>
class BoardValueWatch : public BoardWatchBase {
public:
    // The last value delivered (a default T while loading); kept through a later failure.
    const T& value() const { return value_; }
    // Ready, and the value is the database's as of every write announced so far (none is being read again), so
    // it can stand in for a read of the same query.
    bool isCurrent() const { return isReady() && subscription_ && subscription_->isCurrent(); }

protected:
    BoardValueWatch(const Watched<T>& watched, QString boardId, QObject* parent)
        : BoardWatchBase(std::move(boardId), parent) {
        // Callbacks arrive on the UI thread and stop with the subscription, which dies before the members it
        // touches.
        subscription_ = watched.subscribe(
            [this](const T& value) {
                value_ = value;
                becomeReady();
            },
            [this](std::exception_ptr error) { fail(error); });
    }

private:
    T value_{};
    std::unique_ptr<WatchSubscription> subscription_;
};

// One board: loading until the first answer, then the live board or none (missing or deleted), again after
// every change of its row. Works over the own or the inspection repository alike.
class BoardWatch final : public BoardValueWatch<BoardPtr> {
    Q_OBJECT
public:
    BoardWatch(BoardRepository& repository, const QString& boardId, QObject* parent = nullptr)
        : BoardValueWatch(repository.watchBoardById(boardId), boardId, parent) {}

    // Null while loading or when none.
    const BoardPtr& board() const { return value(); }
    // Ready and no live board with the id.
    bool isNone() const { return isReady() && !value(); }
};

// A board's live tiles by sort order: loading until the first list, then every list that differs. Unchanged
// tiles keep their entity object from list to list.
class BoardTilesWatch final : public BoardValueWatch<TileList> {
    Q_OBJECT
public:
    BoardTilesWatch(TileRepository& repository, const QString& boardId, QObject* parent = nullptr)
        : BoardValueWatch(repository.watchTilesForBoard(boardId), boardId, parent) {}

    // Empty while loading.
    const TileList& tiles() const { return value(); }
};

}  // namespace tovaka
