/*
 * Defines the word_entries table schema. It holds a Hebrew word with an optional English form, a
 * required category, optional numeric image ids, an image path, tags, timestamps and a nullable
 * deleted_at.
 */
#include "data/database/tables/word_entries_table.h"

namespace tovaka {

// Built once as a function-local static; its column order matches words_col.
const TableSchema& wordEntriesTable() {
    using T = SqlType;
    // word_hebrew declares a length range of 1 to 200. image_path is not null but defaults to '',
    // so inserts may omit it, while word_english, tovaka_id, arasaac_id and tags stay null.
    static const TableSchema schema(
        "word_entries", {
                            {.name = "id", .type = T::text, .notNull = true, .requiredOnInsert = true},
                            {.name = "word_hebrew",
                             .type = T::text,
                             .notNull = true,
                             .requiredOnInsert = true,
                             .minLength = 1,
                             .maxLength = 200},
                            {.name = "word_english", .type = T::text},
                            {.name = "category", .type = T::text, .notNull = true, .requiredOnInsert = true},
                            {.name = "tovaka_id", .type = T::integer},
                            {.name = "arasaac_id", .type = T::integer},
                            {.name = "image_path", .type = T::text, .notNull = true, .defaultLiteral = "''"},
                            {.name = "tags", .type = T::text},
                            {.name = "created_at", .type = T::time, .notNull = true, .requiredOnInsert = true},
                            {.name = "updated_at", .type = T::time, .notNull = true, .requiredOnInsert = true},
                            {.name = "deleted_at", .type = T::time},
                        });
    return schema;
}

}  // namespace tovaka
