#include "presentation/board/word_tile_pool.h"

#include <QWidget>
#include <algorithm>

#include "presentation/widgets/word_tile.h"

namespace tovaka {

WordTilePool::WordTilePool(int capacity, QObject* parent) : QObject(parent), capacity_(std::max(0, capacity)) {}

WordTilePool::~WordTilePool() { clear(); }

QWidget* WordTilePool::parking() {
    if (!parking_) {
        parking_ = std::make_unique<QWidget>();
        parking_->setObjectName(QStringLiteral("wordTilePoolParking"));
        parking_->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return parking_.get();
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
    tile->setParent(parking());
    parked_.emplace_back(tile);
}

int WordTilePool::parkedCount() const {
    return int(std::count_if(parked_.begin(), parked_.end(), [](const QPointer<WordTile>& w) { return !w.isNull(); }));
}

void WordTilePool::clear() {
    for (const QPointer<WordTile>& widget : std::exchange(parked_, {})) delete widget.data();
}

}  // namespace tovaka
