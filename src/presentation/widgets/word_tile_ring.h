#pragma once

#include <QColor>
#include <QWidget>

#include "domain/entities/enums.h"
#include "presentation/widgets/tile_painters.h"

namespace tovaka {

// The pressed ring: a sibling just outside the tile, so the tile itself never paints outside its cell.
class WordTileRing : public QWidget {
public:
    static constexpr int outset = int(tile_painters::ringWidth);

    explicit WordTileRing(QWidget* parent);

    void set(TileShape shape, qreal radius, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TileShape shape_ = TileShape::rounded;
    qreal radius_ = 0;
    QColor color_;
};

}  // namespace tovaka
