#include "presentation/board/word_tile_pool.h"

#include <QWidget>
#include <algorithm>

#include "presentation/widgets/word_tile.h"

namespace tovaka {

WordTilePool::WordTilePool(int capacity, QObject* parent) : QObject(parent), capacity_(std::max(0, capacity)) {}

WordTilePool::~WordTilePool() {
    clear();
    delete parking_.data();
}

// Widgets moved between two parents in one window keep their place in its focus chain; a move between windows
// walks the whole focus chain of both, for every widget, which made a switch between large boards slow.
QWidget* WordTilePool::parkingIn(QWidget* window) {
    if (!parking_) {
        parking_ = new QWidget(window);
        parking_->setObjectName(QStringLiteral("wordTilePoolParking"));
        parking_->setAttribute(Qt::WA_DontShowOnScreen);
    } else if (parking_->parentWidget() != window) {
        parking_->setParent(window);
    }
    parking_->hide();
    return parking_;
}

WordTile* WordTilePool::take(const TileEntity& tile, std::shared_ptr<const WordTileStyle> style, QWidget* parent) {
    while (!parked_.empty()) {
        QPointer<WordTile> widget = parked_.back();
        parked_.pop_back();
        if (!widget) continue;
        widget->setParent(parent);
        widget->reset(tile, std::move(style));
        return widget;
    }
    return new WordTile(tile, std::move(style), parent);
}

void WordTilePool::give(WordTile* tile) {
    if (!tile) return;
    // Whoever listened to this board's tile must not hear its taps on the next board. (Only the taps: Qt's own
    // listeners, such as the accessibility cache's, must stay.)
    QObject::disconnect(tile, &WordTile::tapped, nullptr, nullptr);
    QObject::disconnect(tile, &WordTile::editTapped, nullptr, nullptr);
    if (int(parked_.size()) >= capacity_) {
        delete tile;
        return;
    }
    tile->hide();
    parked_.emplace_back(tile);
}

void WordTilePool::rescueFrom(QWidget* leaving) {
    if (!leaving) return;
    for (const QPointer<WordTile>& tile : parked_) {
        if (!tile || !leaving->isAncestorOf(tile)) continue;
        // A window that is not shown may be closing for good: its widgets wait in a window of the pool's own.
        QWidget* window = leaving->isWindow() ? nullptr : leaving->window();
        tile->setParent(parkingIn(window && window->isVisible() ? window : nullptr));
    }
}

int WordTilePool::parkedCount() const {
    return int(std::count_if(parked_.begin(), parked_.end(), [](const QPointer<WordTile>& w) { return !w.isNull(); }));
}

void WordTilePool::clear() {
    for (const QPointer<WordTile>& widget : std::exchange(parked_, {})) delete widget.data();
}

}  // namespace tovaka
