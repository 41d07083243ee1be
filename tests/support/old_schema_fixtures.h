#pragma once

#include <QString>
#include <memory>

#include "data/database/sql_connection.h"

namespace tovaka::test {

// Opens (creating when missing) a database file directly, without any schema step.
std::unique_ptr<SqlConnection> openRawFile(const QString& path);

// Creates the tables a file of schema `version` (1 to 42) held, with the columns of that version as the
// program of the time declared them, and stamps user_version. Tables are empty.
void createOldSchema(SqlConnection& c, int version);

// The same, in a new file at `path`.
void writeOldSchemaFile(const QString& path, int version);

}  // namespace tovaka::test
