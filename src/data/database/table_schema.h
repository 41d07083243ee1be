#pragma once

#include <QString>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/database/sql_value.h"

namespace tovaka {

enum class SqlType { text, integer, real, boolean, time, blob };

// One declared column. The one list of these per table is the single source of its CREATE TABLE text, its
// row reading, its write check and the definition used when a migration adds the column.
struct ColumnSpec {
    std::string name;
    SqlType type = SqlType::text;
    bool notNull = false;
    std::optional<std::string> defaultLiteral{};  // SQL literal, e.g. "'rounded'", "1.0", "0"
    std::string references{};                     // e.g. "boards (id)"
    bool requiredOnInsert = false;
    int minLength = -1;  // in UTF-16 code units; -1 = no limit
    int maxLength = -1;
    bool check = true;  // booleans carry a CHECK (col IN (0, 1))

    std::string sqlTypeName() const;
    std::string definition() const;
};

class TableSchema {
public:
    TableSchema(std::string name, std::vector<ColumnSpec> columns);

    const std::string& name() const { return name_; }
    const std::vector<ColumnSpec>& columns() const { return columns_; }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    // -1 when the table declares no such column.
    int indexOf(std::string_view column) const;
    const ColumnSpec& column(int index) const { return columns_[static_cast<size_t>(index)]; }

    std::string createSql() const;
    // The quoted column list in declaration order, optionally prefixed by a table alias: "b"."id", ...
    std::string selectList(std::string_view alias = {}) const;
    // SELECT <all columns> FROM "<table>"
    std::string selectAll() const;

private:
    std::string name_;
    std::vector<ColumnSpec> columns_;
    std::unordered_map<std::string, int> index_;
};

// A partial row: each column present (with a value that may be null) or absent. Inserts leave absent columns
// to their SQL default; updates leave them unchanged.
class RowValues {
public:
    explicit RowValues(const TableSchema& schema);

    RowValues& set(std::string_view column, SqlValue value);
    RowValues& set(int index, SqlValue value);
    // Exact-type overloads (templates, so that a zero integer is never taken for a null pointer): a literal
    // text is stored as text, and nullptr as NULL rather than as an empty text.
    template <typename C>
    requires std::same_as<C, const char*> RowValues& set(std::string_view column, C text) {
        return set(column, SqlValue(QString::fromUtf8(text)));
    }
    template <typename N>
    requires std::same_as<N, std::nullptr_t> RowValues& set(std::string_view column, N) {
        return set(column, SqlValue(nullptr));
    }
    RowValues& unset(std::string_view column);
    bool has(std::string_view column) const;
    bool has(int index) const { return values_[static_cast<size_t>(index)].has_value(); }
    const std::optional<SqlValue>& get(int index) const { return values_[static_cast<size_t>(index)]; }
    const std::optional<SqlValue>& get(std::string_view column) const;
    const TableSchema& schema() const { return *schema_; }

private:
    const TableSchema* schema_;
    std::vector<std::optional<SqlValue>> values_;
};

enum class WriteMode { insert, update };

// The table's write check: refuses a write whole, before any SQL, with InvalidDataException naming each
// failing column (missing on insert, null in a NOT NULL column, text outside its length range).
void checkWrite(const RowValues& values, WriteMode mode);

// Statements for a partial row; parameters come back in `params`. Every value is bound, never spliced in.
std::string insertSql(const RowValues& values, std::vector<SqlValue>& params);
// Insert, or on an existing id update the present columns instead.
std::string upsertSql(const RowValues& values, std::vector<SqlValue>& params);
// Update of the present columns (except id) on the row whose id equals the partial row's id.
std::string updateSql(const RowValues& values, std::vector<SqlValue>& params);

// A full row of one table as read, values in declaration order. Equal when every value is equal.
class Row {
public:
    Row() = default;
    Row(const TableSchema* schema, std::vector<SqlValue> values) : schema_(schema), values_(std::move(values)) {}

    const SqlValue& at(int index) const { return values_[static_cast<size_t>(index)]; }
    const SqlValue& at(std::string_view column) const;
    const TableSchema* schema() const { return schema_; }
    const std::vector<SqlValue>& values() const { return values_; }

    QString text(int i) const;
    std::optional<QString> optText(int i) const;
    qint64 integer(int i) const;
    std::optional<qint64> optInteger(int i) const;
    double real(int i) const;
    std::optional<double> optReal(int i) const;
    bool boolean(int i) const;
    std::optional<bool> optBoolean(int i) const;
    Timestamp time(int i) const;  // local time at that second
    std::optional<Timestamp> optTime(int i) const;

    bool operator==(const Row& other) const { return values_ == other.values_; }

private:
    const TableSchema* schema_ = nullptr;
    std::vector<SqlValue> values_;
};

// Rows of a query that selected `schema.selectList()` first.
std::vector<Row> rowsOf(const TableSchema& schema, struct SqlResult&& result);

}  // namespace tovaka
