/*
 * Defines the undo_entries table schema. Each row references a board by id and carries a sequence
 * number, an action type and label, and before and after snapshots as text.
 */
#include "data/database/tables/undo_entries_table.h"

namespace tovaka {

// The schema is a function-local static, built on the first call and returned by reference after
// that; C++ makes that first initialization thread-safe.
const TableSchema& undoEntriesTable() {
    using T = SqlType;
    // Every column except is_applied must be supplied on insert. is_applied defaults to 1, so a
    // new entry counts as applied unless the insert says otherwise.
    static const TableSchema schema(
        "undo_entries", {
                            {.name = "id", .type = T::text, .notNull = true, .requiredOnInsert = true},
                            {.name = "board_id",
                             .type = T::text,
                             .notNull = true,
                             .references = "boards (id)",
                             .requiredOnInsert = true},
                            {.name = "sequence_number", .type = T::integer, .notNull = true, .requiredOnInsert = true},
                            {.name = "action_type", .type = T::text, .notNull = true, .requiredOnInsert = true},
                            {.name = "action_label", .type = T::text, .notNull = true, .requiredOnInsert = true},
                            {.name = "before_snapshot", .type = T::text, .notNull = true, .requiredOnInsert = true},
                            {.name = "after_snapshot", .type = T::text, .notNull = true, .requiredOnInsert = true},
                            {.name = "is_applied", .type = T::boolean, .notNull = true, .defaultLiteral = "1"},
                            {.name = "created_at", .type = T::time, .notNull = true, .requiredOnInsert = true},
                        });
    return schema;
}

}  // namespace tovaka
