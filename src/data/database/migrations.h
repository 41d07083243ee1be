#pragma once

#include <QStringList>
#include <string_view>

#include "data/database/database.h"
#include "data/database/sql_connection.h"

namespace tovaka {

class TableSchema;

// The column names of `table` as the file holds them, in physical order; empty when there is no such table.
QStringList tableColumns(SqlConnection& c, std::string_view table);

// Adds `column` to `table` unless a column of exactly that name (case-sensitive) is there already.
// `definition` is the rest of the declaration after the name, e.g. "INTEGER NOT NULL DEFAULT 0".
// Table, column and definition are literals of this program, never data. Returns whether it added the column.
bool addColumnIfMissing(SqlConnection& c, std::string_view table, std::string_view column, std::string_view definition);

// Adds one column of `schema` with its current declaration (type, nullability, default, CHECK) unless the
// table has it already. Returns whether it added the column.
bool addDeclaredColumnIfMissing(SqlConnection& c, const TableSchema& schema, std::string_view column);

// Brings a file of an older schema version `from` to the current one: every step above `from`, in order.
// Meant to run inside the one transaction that also writes the new user_version, so a failure part-way leaves
// the file as it was. Logs its start, end and failure (which it passes on).
void upgradeSchema(SqlConnection& c, int from, int to, const SchemaLog& log);

}  // namespace tovaka
