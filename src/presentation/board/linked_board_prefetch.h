#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "domain/entities/board_entity.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/widgets/tile_picture_cache.h"
#include "presentation/widgets/tile_picture_services.h"

namespace tovaka {

class BoardWatches;
class NeutralTextLanguage;
class WordTile;
struct WordTileStyle;

// Decodes, off the UI thread and one picture at a time, the pictures of the boards the shown board's link tiles
// open, at the sizes those boards will show them, so following a link finds them decoded. The decoded pictures go
// into the program's picture cache, up to a budget per shown board so they never push the shown board's own out.
// One per composition root; UI thread only. Starting again for another board drops what the last one still had
// to do.
class LinkedBoardPrefetch : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qsizetype budgetBytes = 24 * 1024 * 1024;  // decoded pixels per shown board
        int boards = 8;                            // link targets looked at per shown board
    };

    // How the shown board's screen would lay out another board.
    struct Screen {
        // The grid's area for a board (it differs with the reading line's place and visibility).
        std::function<QSizeF(const BoardEntity&)> areaFor;
        // The shown board's tile style, before the board's own defaults.
        std::shared_ptr<const WordTileStyle> style;
        const NeutralTextLanguage* neutral = nullptr;
        double tileSpacingScale = 1;
        bool showBand = false;
        std::optional<int> bandRows;
        bool magnify = false;
        bool isPhone = false;
        qreal devicePixelRatio = 1;
    };

    LinkedBoardPrefetch(TilePictureServices pictures, Limits limits, QObject* parent = nullptr);
    explicit LinkedBoardPrefetch(TilePictureServices pictures, QObject* parent = nullptr);
    ~LinkedBoardPrefetch() override;

    // Starts over for the shown board `boardId` with these tiles: the boards its link tiles open, other than
    // itself, are read through `watches` and their pictures decoded.
    void prefetchFor(const QString& boardId, const TileList& tiles, BoardWatches& watches, Screen screen);
    // Stops; pictures already decoded stay in the cache.
    void cancel();
    // Stops and drops every decoded picture (another account's boards are not this one's).
    void clear();

    bool isIdle() const { return !running_ && waiting_.isEmpty(); }
    // Pixels decoded for the shown board so far.
    qsizetype prefetchedBytes() const { return prefetchedBytes_; }
    // The pictures, file and size, that the linked boards of the shown board will find decoded.
    QSet<PictureRequest> readyRequests() const { return ready_; }
signals:
    // Everything there was to do for the shown board is done (or the budget is spent).
    void idle();

private:
    struct Item {
        TileEntity tile;
        QSize tileSize;
        std::shared_ptr<const WordTileStyle> style;
    };

    void enqueueBoard(const QString& boardId);
    void start();
    // The device pixels the tile's picture view will have; none when the tile shows no decoded picture.
    std::optional<QSize> pictureBoxFor(const Item& item);
    static QCoro::Task<void> run(QPointer<LinkedBoardPrefetch> self, quint64 generation);
    static QCoro::Task<std::optional<PictureRequest>> resolve(QPointer<LinkedBoardPrefetch> self, Item item);

    TilePictureServices pictures_;
    Limits limits_;
    BoardWatches* watches_ = nullptr;
    Screen screen_;
    quint64 generation_ = 0;
    bool running_ = false;
    QSet<QString> waiting_;  // link targets whose board or tiles still load
    std::deque<Item> queue_;
    qsizetype prefetchedBytes_ = 0;
    QSet<PictureRequest> ready_;
    std::unique_ptr<WordTile> scratch_;  // measures tiles; never shown
    QList<QMetaObject::Connection> watching_;
};

}  // namespace tovaka
