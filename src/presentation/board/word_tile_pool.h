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
// board screens (the composition root keeps one); UI thread only. Parked widgets wait hidden in a holder of the
// pool's own inside the window they came from; beyond the capacity they are deleted.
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
