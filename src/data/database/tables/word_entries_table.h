#pragma once

#include "data/database/table_schema.h"

namespace tovaka {

// Column positions of the word_entries table, in declaration order.
namespace words_col {
enum : int {
    id,
    wordHebrew,
    wordEnglish,
    category,
    tovakaId,
    arasaacId,
    imagePath,
    tags,
    createdAt,
    updatedAt,
    deletedAt,
    count
};
}

// The local copy of the built-in Hebrew word catalogue; written only by the word table seeder.
const TableSchema& wordEntriesTable();

}  // namespace tovaka
