#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <memory>

#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"

namespace tovaka {

class WatchSubscription;

enum class WatchStatus { loading, ready, failed };

// One board watched straight from the database: loading until the first answer, then the live board or none
// (missing or deleted), again after every change of its row. Works over the own or the inspection repository
// alike. The subscription starts in the constructor and ends with the object.
class BoardWatch : public QObject {
    Q_OBJECT
public:
    BoardWatch(BoardRepository& repository, QString boardId, QObject* parent = nullptr);
    ~BoardWatch() override;

    const QString& boardId() const { return boardId_; }
    WatchStatus status() const { return status_; }
    bool isLoading() const { return status_ == WatchStatus::loading; }
    bool isReady() const { return status_ == WatchStatus::ready; }
    bool hasFailed() const { return status_ == WatchStatus::failed; }
    // Ready and no live board with the id.
    bool isNone() const { return status_ == WatchStatus::ready && !board_; }

    // The last board delivered (null while loading or when none); kept through a later failure.
    const BoardPtr& board() const { return board_; }
    std::exception_ptr error() const { return error_; }
    QString errorMessage() const;

signals:
    // After every change of status or value.
    void changed();

private:
    QString boardId_;
    WatchStatus status_ = WatchStatus::loading;
    BoardPtr board_;
    std::exception_ptr error_;
    std::unique_ptr<WatchSubscription> subscription_;
};

// A board's live tiles by sort order, watched straight from the database: loading until the first list, then
// every list that differs. Unchanged tiles keep their entity object from list to list. The subscription starts
// in the constructor and ends with the object.
class BoardTilesWatch : public QObject {
    Q_OBJECT
public:
    BoardTilesWatch(TileRepository& repository, QString boardId, QObject* parent = nullptr);
    ~BoardTilesWatch() override;

    const QString& boardId() const { return boardId_; }
    WatchStatus status() const { return status_; }
    bool isLoading() const { return status_ == WatchStatus::loading; }
    bool isReady() const { return status_ == WatchStatus::ready; }
    bool hasFailed() const { return status_ == WatchStatus::failed; }

    // The last list delivered (empty while loading); kept through a later failure.
    const TileList& tiles() const { return tiles_; }
    std::exception_ptr error() const { return error_; }
    QString errorMessage() const;

signals:
    void changed();

private:
    QString boardId_;
    WatchStatus status_ = WatchStatus::loading;
    TileList tiles_;
    std::exception_ptr error_;
    std::unique_ptr<WatchSubscription> subscription_;
};

}  // namespace tovaka
