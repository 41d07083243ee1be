#pragma once

#include "data/database/table_schema.h"
#include "domain/entities/tile_entity.h"

namespace tovaka {

// A tiles row to a TileEntity. The only place where stored tile texts become enum values: a text that names
// no value gives that field's fallback, so reading never fails. Numbers pass unchanged (no clamping to the board),
// except grid numbers beyond ±2^20 and sort orders beyond entity_limits, which are kept at those bounds.
struct TileMapper {
    static TileEntity toEntity(const Row& row);
};

// A TileEntity to a full tiles row value: every column present, absent fields as null, so an update through it
// replaces the whole row. Callers that must keep a column unset it before writing.
struct TileEntityMapper {
    static RowValues toCompanion(const TileEntity& tile);
};

}  // namespace tovaka
