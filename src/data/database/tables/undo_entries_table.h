/*
 * Declares the undo_entries column indices, in the schema's column order (nine columns), and the
 * schema accessor.
 */
#pragma once

#include "data/database/table_schema.h"

namespace tovaka {

namespace undo_col {
enum : int {
    id,
    boardId,
    sequenceNumber,
    actionType,
    actionLabel,
    beforeSnapshot,
    afterSnapshot,
    isApplied,
    createdAt,
    count
};
}

const TableSchema& undoEntriesTable();

}  // namespace tovaka
