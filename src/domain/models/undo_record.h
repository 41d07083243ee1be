#pragma once

#include <QString>

#include "core/util/timestamp.h"
#include "domain/models/undo_snapshot.h"

namespace tovaka {

// One entry of a board's undo history, ready to be stored: the kind and label of the user action and the states
// before and after it. The undo service makes them; a store writes one together with the edit it undoes.
struct UndoRecord {
    QString id;
    QString boardId;
    QString actionType;
    QString actionLabel;
    UndoSnapshot before;
    UndoSnapshot after;
    Timestamp createdAt;
};

}  // namespace tovaka
