#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "domain/entities/tile_entity.h"

class QWidget;

namespace tovaka {

class WordTile;
struct WordTileStyle;

// Tile widgets handed from one board to the next: a board switch takes the widgets the last board gave back and
// makes each new again (WordTile::reset) instead of building and tearing down a whole board of them. Outlives the
// board screens (the composition root keeps one); UI thread only. A given widget waits hidden where it was, and
// moves only once, into the board that takes it: each move re-applies the application's style sheet to the
// widget and its children, the dearest step of a switch. Widgets still waiting when their board goes away move to
// a holder of the pool's own inside the window they came from; beyond the capacity they are deleted.
class WordTilePool : public QObject {
    Q_OBJECT
public:
    explicit WordTilePool(int capacity = 192, QObject* parent = nullptr);
    ~WordTilePool() override;

    // A widget showing `tile` as a new WordTile(tile, style, parent) would: a parked one made new, else a new
    // one. It is a hidden child of `parent`; the caller shows it.
    WordTile* take(const TileEntity& tile, std::shared_ptr<const WordTileStyle> style, QWidget* parent);
    // Takes the widget back: it stops at once (hidden, nothing connected to its signals) and waits in the pool.
    void give(WordTile* tile);
    // Keeps the waiting widgets inside `leaving`, which is about to be deleted, by moving them to the holder.
    void rescueFrom(QWidget* leaving);

    int parkedCount() const;
    int capacity() const { return capacity_; }
    // Deletes every parked widget.
    void clear();

private:
    QWidget* parkingIn(QWidget* window);

    const int capacity_;
    // A hidden child of the window the last widget came from (goes with that window), or a window of its own.
    QPointer<QWidget> parking_;
    std::vector<QPointer<WordTile>> parked_;
};

}  // namespace tovaka
