#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <optional>

#include "domain/entities/tile_entity.h"

// Pieces of the board preview that its tests reach directly.
namespace tovaka::preview_internal {

// Carries the answer of a path confined on a worker thread back to the UI thread.
class ConfinedPath : public QObject {
    Q_OBJECT
signals:
    // The absolute file, or an empty text when the reference was refused.
    void resolved(const QString& path);
};

// The absolute path of a stored media reference under `root`, worked out on a worker thread (resolving asks the
// disk about every symlink on the way); an empty text when the reference leads out of the root.
QCoro::Task<QString> confineOffThread(QString root, QString reference);

// Which picture a tile shows, as a key shared by the tiles that show the same one; nothing when it has none.
std::optional<QString> pictureSourceKey(const TileEntity& tile);

// The two panels of a folder tile in a preview, in the coordinates of `box`; the tab is always at the left.
QPainterPath miniFolderBackPath(const QRectF& box);
QPainterPath miniFolderFrontPath(const QRectF& box);

}  // namespace tovaka::preview_internal
