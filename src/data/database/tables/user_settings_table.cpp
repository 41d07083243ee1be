/*
 * Defines the user_settings table schema. Only id and the two timestamps are required on insert;
 * every other not-null column has a default literal, and the remaining columns may be null.
 */
#include "data/database/tables/user_settings_table.h"

namespace tovaka {

// Built once as a function-local static and returned by reference; the settings mapper builds each
// of its RowValues over this instance.
const TableSchema& userSettingsTable() {
    using T = SqlType;
    // Defaults are SQL literals: text is quoted, as in 'arasaac', while numbers and booleans are
    // bare (0.4, 4, 0). A row inserted with only the required columns leaves active_image_pack_id
    // null and pictogram_set at 'arasaac', so the mapper reads its active pack as arasaac.
    // tile_spacing_scale defaults to 1.0, which is inside the 0 to 6 range the mapper clamps to.
    static const TableSchema schema(
        "user_settings",
        {
            {.name = "id", .type = T::text, .notNull = true, .requiredOnInsert = true},
            {.name = "app_theme", .type = T::text},
            {.name = "default_tts_voice", .type = T::text},
            {.name = "default_tts_speed", .type = T::real, .notNull = true, .defaultLiteral = "0.4"},
            {.name = "default_grid_columns", .type = T::integer, .notNull = true, .defaultLiteral = "4"},
            {.name = "default_grid_rows", .type = T::integer, .notNull = true, .defaultLiteral = "4"},
            {.name = "user_name", .type = T::text},
            {.name = "user_gender", .type = T::text, .notNull = true, .defaultLiteral = "'doNotMention'"},
            {.name = "user_description", .type = T::text},
            {.name = "reading_line_button_scale", .type = T::real, .notNull = true, .defaultLiteral = "1.0"},
            {.name = "prevent_consecutive_duplicates", .type = T::boolean, .notNull = true, .defaultLiteral = "0"},
            {.name = "high_contrast_mode", .type = T::boolean, .notNull = true, .defaultLiteral = "0"},
            {.name = "adult_mode", .type = T::boolean, .notNull = true, .defaultLiteral = "0"},
            {.name = "accessible_images", .type = T::boolean, .notNull = true, .defaultLiteral = "0"},
            {.name = "pictogram_set", .type = T::text, .notNull = true, .defaultLiteral = "'arasaac'"},
            {.name = "active_image_pack_id", .type = T::text},
            {.name = "preferred_image_style", .type = T::text, .notNull = true, .defaultLiteral = "'realistic'"},
            {.name = "image_pack_consents_json", .type = T::text},
            {.name = "tovaka_fallback_to_arasaac", .type = T::boolean, .notNull = true, .defaultLiteral = "0"},
            {.name = "pictogram_scale", .type = T::real, .notNull = true, .defaultLiteral = "1.0"},
            {.name = "tile_spacing_scale", .type = T::real, .notNull = true, .defaultLiteral = "1.0"},
            {.name = "app_language", .type = T::text},
            {.name = "default_board_id", .type = T::text},
            {.name = "category_colors_json", .type = T::text},
            {.name = "local_only_device", .type = T::boolean, .notNull = true, .defaultLiteral = "0"},
            {.name = "tile_style", .type = T::text, .notNull = true, .defaultLiteral = "'tovaka'"},
            {.name = "created_at", .type = T::time, .notNull = true, .requiredOnInsert = true},
            {.name = "updated_at", .type = T::time, .notNull = true, .requiredOnInsert = true},
        });
    return schema;
}

}  // namespace tovaka
