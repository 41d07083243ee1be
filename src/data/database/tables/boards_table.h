/*
 * Names the boards column positions so reads can index a Row directly, e.g.
 * row.text(boards_col::name), without a lookup by name.
 */
#pragma once

#include "data/database/table_schema.h"

namespace tovaka {

// Column positions of the boards table, in declaration order.
namespace boards_col {
// An unscoped enum inside a namespace, so the enumerators convert to int where Row's getters take
// one.
enum : int {
    id,
    name,
    description,
    gridColumns,
    gridRows,
    backgroundColor,
    keepBackgroundOnNavigation,
    showReadingLine,
    readingLinePosition,
    defaultTileShape,
    corePackColumns,
    readingLineDisplayMode,
    creationMethod,
    isTemplate,
    defaultTextScale,
    defaultImageScale,
    tileDisplayMode,
    visibleColumns,
    isLocked,
    dynamicRowEnabled,
    dynamicRowColor,
    sortOrder,
    isFolder,
    folderId,
    folderColor,
    cardBorderColor,
    createdAt,
    updatedAt,
    deletedAt,
    lastSyncedAt,
    remoteRole,
    remoteCounterpartUserId,
    remoteCounterpartEmail,
    serverRevisionUs,
    accountUserId,
    syncMode,
    // Follows the last column, so it equals boardsTable().columnCount(), 36.
    count
};
}

const TableSchema& boardsTable();

}  // namespace tovaka
