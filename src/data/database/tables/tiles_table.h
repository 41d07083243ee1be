/*
 * Declares the column indices of the tiles table and the accessor for its schema. Each enumerator
 * is the position of one column, so tiles_col::count is the column total, 40.
 */
#pragma once

#include "data/database/table_schema.h"

namespace tovaka {

// Column positions of the tiles table, in declaration order.
namespace tiles_col {
enum : int {
    id,
    boardId,
    wordHebrew,
    wordCategory,
    imageSource,
    imagePath,
    tovakaId,
    conceptId,
    imagePinned,
    arasaacId,
    source,
    soundSource,
    soundPath,
    backgroundColor,
    textColor,
    borderColor,
    borderWidth,
    tileShape,
    tileAction,
    navigationBoardId,
    actionTarget,
    nikudText,
    animationPlayMode,
    animationLineMode,
    animationShowBackground,
    gridColumn,
    gridRow,
    gridColumnSpan,
    gridRowSpan,
    textScale,
    imageScale,
    displayMode,
    speakOnNavigate,
    isAnchored,
    isCorePack,
    isDynamicRow,
    sortOrder,
    createdAt,
    updatedAt,
    deletedAt,
    count
};
}

// Returns the schema that the tiles mapper fills through these indices.
const TableSchema& tilesTable();

}  // namespace tovaka
