/*
 * Declares the tiles table as a function-local static TableSchema, built on the first call and
 * shared afterwards. Each tile belongs to a board through board_id, which references boards (id);
 * whether SQLite enforces that depends on the connection's foreign_keys setting. Six columns are
 * requiredOnInsert: id, board_id, word_hebrew, word_category, created_at and updated_at.
 */
#include "data/database/tables/tiles_table.h"

namespace tovaka {

// word_hebrew has a maxLength but no minLength, so an empty word passes checkWrite. image_path
// defaults to an empty text rather than NULL.
const TableSchema& tilesTable() {
    using T = SqlType;
    // A new tile defaults to grid cell (0, 0) with a 1 by 1 span. animation_show_background is a
    // nullable boolean; it still gets the CHECK clause, and a CHECK on NULL passes in SQL, so it
    // holds 0, 1 or NULL. Appearance columns without defaults read back as nullopt through the opt
    // getters.
    static const TableSchema schema(
        "tiles",
        {
            {.name = "id", .type = T::text, .notNull = true, .requiredOnInsert = true},
            {.name = "board_id",
             .type = T::text,
             .notNull = true,
             .references = "boards (id)",
             .requiredOnInsert = true},
            {.name = "word_hebrew", .type = T::text, .notNull = true, .requiredOnInsert = true, .maxLength = 200},
            {.name = "word_category", .type = T::text, .notNull = true, .requiredOnInsert = true},
            {.name = "image_source", .type = T::text, .notNull = true, .defaultLiteral = "'arasaac'"},
            {.name = "image_path", .type = T::text, .notNull = true, .defaultLiteral = "''"},
            {.name = "tovaka_id", .type = T::integer},
            {.name = "concept_id", .type = T::text},
            {.name = "image_pinned", .type = T::boolean, .notNull = true, .defaultLiteral = "0"},
            {.name = "arasaac_id", .type = T::integer},
            {.name = "source", .type = T::text, .notNull = true, .defaultLiteral = "'unknown'"},
            {.name = "sound_source", .type = T::text, .notNull = true, .defaultLiteral = "'tts'"},
            {.name = "sound_path", .type = T::text},
            {.name = "background_color", .type = T::text},
            {.name = "text_color", .type = T::text},
            {.name = "border_color", .type = T::text},
            {.name = "border_width", .type = T::real},
            {.name = "tile_shape", .type = T::text},
            {.name = "tile_action", .type = T::text, .notNull = true, .defaultLiteral = "'addWord'"},
            {.name = "navigation_board_id", .type = T::text},
            {.name = "action_target", .type = T::text},
            {.name = "nikud_text", .type = T::text},
            {.name = "animation_play_mode", .type = T::text},
            {.name = "animation_line_mode", .type = T::text},
            {.name = "animation_show_background", .type = T::boolean},
            {.name = "grid_column", .type = T::integer, .notNull = true, .defaultLiteral = "0"},
            {.name = "grid_row", .type = T::integer, .notNull = true, .defaultLiteral = "0"},
            {.name = "grid_column_span", .type = T::integer, .notNull = true, .defaultLiteral = "1"},
            {.name = "grid_row_span", .type = T::integer, .notNull = true, .defaultLiteral = "1"},
            {.name = "text_scale", .type = T::real},
            {.name = "image_scale", .type = T::real},
            {.name = "display_mode", .type = T::text},
            {.name = "speak_on_navigate", .type = T::boolean, .notNull = true, .defaultLiteral = "0"},
            {.name = "is_anchored", .type = T::boolean, .notNull = true, .defaultLiteral = "0"},
            {.name = "is_core_pack", .type = T::boolean, .notNull = true, .defaultLiteral = "0"},
            {.name = "is_dynamic_row", .type = T::boolean, .notNull = true, .defaultLiteral = "0"},
            {.name = "sort_order", .type = T::integer, .notNull = true, .defaultLiteral = "0"},
            {.name = "created_at", .type = T::time, .notNull = true, .requiredOnInsert = true},
            {.name = "updated_at", .type = T::time, .notNull = true, .requiredOnInsert = true},
            {.name = "deleted_at", .type = T::time},
        });
    // Same lifetime as boardsTable: Row and RowValues can keep this reference for as long as the
    // program runs.
    return schema;
}

}  // namespace tovaka
