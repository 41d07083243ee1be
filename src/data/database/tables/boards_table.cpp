/*
 * Declares the boards table once, as a function-local static TableSchema built on the first call
 * and shared after that. Its column order must match the boards_col enum, because rows are read by
 * those positions. Most columns carry a NOT NULL default, so an insert may leave them absent. Only
 * id, name, created_at and updated_at are requiredOnInsert, and name must be 1 to 200 characters.
 */
#include "data/database/tables/boards_table.h"

#include <string>

#include "domain/entities/stored_colors.h"

namespace tovaka {

namespace {

// Text as an SQL literal; the texts quoted here hold no quote of their own.
std::string sqlLiteral(QLatin1String text) { return '\'' + std::string(text.data(), std::size_t(text.size())) + '\''; }

}  // namespace

// C++ initializes the function-local static once, even when several threads make the first call
// together.
const TableSchema& boardsTable() {
    using T = SqlType;
    // The designated initializers have to follow ColumnSpec's member order (name, type, notNull,
    // defaultLiteral, references, requiredOnInsert, minLength, maxLength). Text defaults are
    // quoted SQL literals such as 'top', and the background default comes from
    // stored_colors::boardBackground through sqlLiteral.
    static const TableSchema schema(
        "boards",
        {
            {.name = "id", .type = T::text, .notNull = true, .requiredOnInsert = true},
            {.name = "name",
             .type = T::text,
             .notNull = true,
             .requiredOnInsert = true,
             .minLength = 1,
             .maxLength = 200},
            {.name = "description", .type = T::text},
            {.name = "grid_columns", .type = T::integer, .notNull = true, .defaultLiteral = "4"},
            {.name = "grid_rows", .type = T::integer, .notNull = true, .defaultLiteral = "4"},
            {.name = "background_color",
             .type = T::text,
             .notNull = true,
             .defaultLiteral = sqlLiteral(stored_colors::boardBackground)},
            {.name = "keep_background_on_navigation", .type = T::boolean, .notNull = true, .defaultLiteral = "0"},
            {.name = "show_reading_line", .type = T::boolean, .notNull = true, .defaultLiteral = "1"},
            {.name = "reading_line_position", .type = T::text, .notNull = true, .defaultLiteral = "'top'"},
            {.name = "default_tile_shape", .type = T::text, .notNull = true, .defaultLiteral = "'rounded'"},
            {.name = "core_pack_columns", .type = T::integer, .notNull = true, .defaultLiteral = "0"},
            {.name = "reading_line_display_mode",
             .type = T::text,
             .notNull = true,
             .defaultLiteral = "'pictureAndWord'"},
            {.name = "creation_method", .type = T::text, .notNull = true, .defaultLiteral = "'unknown'"},
            {.name = "is_template", .type = T::boolean, .notNull = true, .defaultLiteral = "0"},
            {.name = "default_text_scale", .type = T::real, .notNull = true, .defaultLiteral = "1.0"},
            {.name = "default_image_scale", .type = T::real, .notNull = true, .defaultLiteral = "1.0"},
            {.name = "tile_display_mode", .type = T::text, .notNull = true, .defaultLiteral = "'pictureAndWord'"},
            {.name = "visible_columns", .type = T::integer, .notNull = true, .defaultLiteral = "0"},
            {.name = "is_locked", .type = T::boolean, .notNull = true, .defaultLiteral = "0"},
            {.name = "dynamic_row_enabled", .type = T::boolean, .notNull = true, .defaultLiteral = "0"},
            {.name = "dynamic_row_color", .type = T::text},
            {.name = "sort_order", .type = T::integer, .notNull = true, .defaultLiteral = "0"},
            {.name = "is_folder", .type = T::boolean, .notNull = true, .defaultLiteral = "0"},
            {.name = "folder_id", .type = T::text},
            {.name = "folder_color", .type = T::text},
            {.name = "card_border_color", .type = T::text},
            {.name = "created_at", .type = T::time, .notNull = true, .requiredOnInsert = true},
            {.name = "updated_at", .type = T::time, .notNull = true, .requiredOnInsert = true},
            {.name = "deleted_at", .type = T::time},
            {.name = "last_synced_at", .type = T::time},
            {.name = "remote_role", .type = T::text},
            {.name = "remote_counterpart_user_id", .type = T::text},
            {.name = "remote_counterpart_email", .type = T::text},
            {.name = "server_revision_us", .type = T::integer},
            {.name = "account_user_id", .type = T::text},
            {.name = "sync_mode", .type = T::text, .notNull = true, .defaultLiteral = "'synced'"},
        });
    // The reference stays valid for the rest of the program, which RowValues and Row need, since
    // they keep a pointer to it.
    return schema;
}

}  // namespace tovaka
