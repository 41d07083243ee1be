#pragma once

#include "data/database/table_schema.h"
#include "domain/entities/board_entity.h"

namespace tovaka {

// A boards row to a BoardEntity. The only place where the stored enum texts of a board become values:
// a text that names no value reads as the field's fallback, so reading never fails.
struct BoardMapper {
    static BoardEntity toEntity(const Row& row);
};

// A BoardEntity to a full boards row: every column is present (absent fields as null), so an update
// through it replaces the whole row. Callers that must keep a stored column unset it before writing.
struct BoardEntityMapper {
    static RowValues toCompanion(const BoardEntity& board);
};

}  // namespace tovaka
