#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "domain/entities/tile_entity.h"
#include "domain/models/multi_add.h"

class QWidget;

namespace tovaka {

// What the board editor hands to the flow that adds many tiles at once.
struct MultiAddRequest {
    QString boardId;
    int columns = 1;
    int rows = 1;
    int visibleColumns = 1;  // already resolved: all columns when the board's value is out of range
    std::vector<TileEntity> tiles;
    // The page covers this widget's window.
    QWidget* host = nullptr;
};

// Opens the flow as a full page over the editor and completes when it closes: a result, or none when it was left.
using OpenMultiAdd = std::function<QCoro::Task<std::optional<MultiAddResult>>(MultiAddRequest)>;

}  // namespace tovaka
