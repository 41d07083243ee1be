/*
 * Turns each table's ColumnSpec list into SQL text and moves rows between that list and
 * SqlConnection. TableSchema builds a name-to-position index once, and RowValues records per
 * position whether a column is present. checkWrite vets a RowValues, then insertSql, upsertSql or
 * updateSql build text with "?" marks and fill params in the same order as the marks. On reading,
 * rowsOf pairs each result row with its schema, and Row's getters convert between storage classes,
 * throwing on NULL where a value is required. RowValues and Row keep a pointer to the schema, so
 * the schema must outlive them.
 */
#include "data/database/table_schema.h"

#include <QStringList>

#include "data/database/database_exception.h"
#include "data/database/sql_connection.h"

namespace tovaka {

namespace {
// Double quotes make the name read as an identifier, e.g. name becomes "name".
std::string quotedName(std::string_view name) { return "\"" + std::string(name) + "\""; }
}  // namespace

// Booleans (0/1) and times (whole seconds) are both stored as INTEGER; a value outside the
// enumerators falls back to TEXT.
std::string ColumnSpec::sqlTypeName() const {
    switch (type) {
        case SqlType::text:
            return "TEXT";
        case SqlType::real:
            return "REAL";
        case SqlType::blob:
            return "BLOB";
        case SqlType::integer:
        case SqlType::boolean:
        case SqlType::time:
            return "INTEGER";
    }
    return "TEXT";
}

// E.g. grid_rows, integer, not null, default "4" gives "grid_rows" INTEGER NOT NULL DEFAULT 4; a
// nullable column spells out NULL, and only booleans with check set get the CHECK clause.
std::string ColumnSpec::definition() const {
    std::string d = quotedName(name) + " " + sqlTypeName() + (notNull ? " NOT NULL" : " NULL");
    if (defaultLiteral) d += " DEFAULT " + *defaultLiteral;
    if (type == SqlType::boolean && check) d += " CHECK (" + quotedName(name) + " IN (0, 1))";
    if (!references.empty()) d += " REFERENCES " + references;
    return d;
}

TableSchema::TableSchema(std::string name, std::vector<ColumnSpec> columns)
    : name_(std::move(name)), columns_(std::move(columns)) {
    // With a duplicate name, emplace keeps the first, so indexOf finds the earlier position.
    for (size_t i = 0; i < columns_.size(); ++i) index_.emplace(columns_[i].name, static_cast<int>(i));
}

int TableSchema::indexOf(std::string_view column) const {
    auto it = index_.find(std::string(column));
    return it == index_.end() ? -1 : it->second;
}

std::string TableSchema::createSql() const {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + quotedName(name_) + " (";
    for (const ColumnSpec& c : columns_) sql += c.definition() + ", ";
    // Every table must declare an "id" column; the ", " left after the last column runs into this
    // clause. An existing table is left as it is.
    sql += "PRIMARY KEY (\"id\"));";
    return sql;
}

std::string TableSchema::selectList(std::string_view alias) const {
    std::string out;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (i) out += ", ";
        // E.g. alias "b" gives "b"."id", "b"."name", ...
        if (!alias.empty()) out += quotedName(alias) + ".";
        out += quotedName(columns_[i].name);
    }
    return out;
}

// The columns come in declaration order, the order rowsOf and the column enums rely on.
std::string TableSchema::selectAll() const { return "SELECT " + selectList() + " FROM " + quotedName(name_); }

RowValues::RowValues(const TableSchema& schema)
    : schema_(&schema), values_(static_cast<size_t>(schema.columnCount())) {}

RowValues& RowValues::set(std::string_view column, SqlValue value) {
    const int i = schema_->indexOf(column);
    // An unknown name throws here, whereas unset, has and get quietly ignore it.
    if (i < 0)
        throw InvalidDataException(QStringLiteral("%1 has no column %2")
                                       .arg(QString::fromStdString(schema_->name()),
                                            QString::fromUtf8(column.data(), static_cast<qsizetype>(column.size()))));
    return set(i, std::move(value));
}

RowValues& RowValues::set(int index, SqlValue value) {
    // No range check: index must be in [0, columnCount()).
    values_[static_cast<size_t>(index)] = std::move(value);
    return *this;
}

RowValues& RowValues::unset(std::string_view column) {
    const int i = schema_->indexOf(column);
    // Makes the column absent again, which differs from setting it to NULL.
    if (i >= 0) values_[static_cast<size_t>(i)].reset();
    return *this;
}

bool RowValues::has(std::string_view column) const {
    const int i = schema_->indexOf(column);
    return i >= 0 && has(i);
}

const std::optional<SqlValue>& RowValues::get(std::string_view column) const {
    // A static empty optional lets an unknown column return a reference like a known one.
    static const std::optional<SqlValue> absent;
    const int i = schema_->indexOf(column);
    return i < 0 ? absent : get(i);
}

// Every problem is collected before throwing, so one message names all failing columns. Absent
// columns count only on insert, since an absent column in an update means unchanged. Length is
// QString::size in UTF-16 units: an empty name with minLength 1 reports "name: too short (at least
// 1 characters)". NULL values and non-text values skip the length checks.
void checkWrite(const RowValues& values, WriteMode mode) {
    const TableSchema& schema = values.schema();
    QStringList problems;
    for (int i = 0; i < schema.columnCount(); ++i) {
        const ColumnSpec& c = schema.column(i);
        const QString name = QString::fromStdString(c.name);
        const auto& v = values.get(i);
        if (!v) {
            if (mode == WriteMode::insert && c.requiredOnInsert) problems << name + QStringLiteral(": missing");
            continue;
        }
        if (isNull(*v)) {
            if (c.notNull) problems << name + QStringLiteral(": must not be null");
            continue;
        }
        if (auto* s = std::get_if<QString>(&*v)) {
            if (c.maxLength >= 0 && s->size() > c.maxLength)
                problems << name + QStringLiteral(": too long (at most %1 characters)").arg(c.maxLength);
            if (c.minLength >= 0 && s->size() < c.minLength)
                problems << name + QStringLiteral(": too short (at least %1 characters)").arg(c.minLength);
        }
    }
    if (!problems.isEmpty())
        throw InvalidDataException(
            QStringLiteral("Invalid data for %1: %2")
                .arg(QString::fromStdString(schema.name()), problems.join(QStringLiteral("; "))));
}

// params is cleared, then gets the present values in column order. E.g. with id and name present:
// INSERT INTO "boards" ("id", "name") VALUES (?, ?), params [id, name].
std::string insertSql(const RowValues& values, std::vector<SqlValue>& params) {
    const TableSchema& schema = values.schema();
    std::string cols, marks;
    params.clear();
    for (int i = 0; i < schema.columnCount(); ++i) {
        if (!values.has(i)) continue;
        if (!cols.empty()) {
            cols += ", ";
            marks += ", ";
        }
        cols += quotedName(schema.column(i).name);
        marks += "?";
        params.push_back(*values.get(i));
    }
    return "INSERT INTO " + quotedName(schema.name()) + " (" + cols + ") VALUES (" + marks + ")";
}

std::string upsertSql(const RowValues& values, std::vector<SqlValue>& params) {
    // The update half uses excluded.<column>, the proposed row's values, so it adds no parameters
    // beyond insertSql's.
    std::string sql = insertSql(values, params);
    const TableSchema& schema = values.schema();
    std::string sets;
    for (int i = 0; i < schema.columnCount(); ++i) {
        // id is the conflict target, so it is never reassigned.
        if (!values.has(i) || schema.column(i).name == "id") continue;
        if (!sets.empty()) sets += ", ";
        sets += quotedName(schema.column(i).name) + " = excluded." + quotedName(schema.column(i).name);
    }
    // With only id present, an existing row is left untouched.
    if (sets.empty()) return sql + " ON CONFLICT(\"id\") DO NOTHING";
    return sql + " ON CONFLICT(\"id\") DO UPDATE SET " + sets;
}

std::string updateSql(const RowValues& values, std::vector<SqlValue>& params) {
    const TableSchema& schema = values.schema();
    const int idIndex = schema.indexOf("id");
    // The WHERE clause needs a non-null id.
    if (idIndex < 0 || !values.has(idIndex) || isNull(*values.get(idIndex)))
        throw InvalidDataException(
            QStringLiteral("An update of %1 needs its id").arg(QString::fromStdString(schema.name())));
    params.clear();
    std::string sets;
    for (int i = 0; i < schema.columnCount(); ++i) {
        if (!values.has(i) || i == idIndex) continue;
        if (!sets.empty()) sets += ", ";
        sets += quotedName(schema.column(i).name) + " = ?";
        params.push_back(*values.get(i));
    }
    // A self-assignment keeps the statement valid when no other column is present.
    if (sets.empty()) sets = "\"id\" = \"id\"";
    // The id goes last to match the trailing WHERE "id" = ?.
    params.push_back(*values.get(idIndex));
    return "UPDATE " + quotedName(schema.name()) + " SET " + sets + " WHERE \"id\" = ?";
}

const SqlValue& Row::at(std::string_view column) const {
    // A default-built Row has no schema, so every lookup by name throws.
    const int i = schema_ ? schema_->indexOf(column) : -1;
    if (i < 0)
        throw DatabaseException(QStringLiteral("no column %1")
                                    .arg(QString::fromUtf8(column.data(), static_cast<qsizetype>(column.size()))));
    return at(i);
}

namespace {
// "?" stands in for the table and column names when the row has no schema.
[[noreturn]] void nullInNotNull(const Row& row, int i) {
    throw DatabaseException(
        QStringLiteral("Null in non-null column %1.%2")
            .arg(QString::fromStdString(row.schema() ? row.schema()->name() : std::string("?")),
                 QString::fromStdString(row.schema() ? row.schema()->column(i).name : std::string("?"))));
}
}  // namespace

QString Row::text(int i) const {
    auto v = optText(i);
    if (!v) nullInNotNull(*this, i);
    return *v;
}

// Only NULL gives nullopt: integer 5 gives "5", a real goes through QString::number, and a blob is
// decoded as UTF-8.
std::optional<QString> Row::optText(int i) const {
    const SqlValue& v = at(i);
    if (auto* s = std::get_if<QString>(&v)) return *s;
    if (auto* n = std::get_if<qint64>(&v)) return QString::number(*n);
    if (auto* d = std::get_if<double>(&v)) return QString::number(*d);
    if (auto* b = std::get_if<QByteArray>(&v)) return QString::fromUtf8(*b);
    return std::nullopt;
}

qint64 Row::integer(int i) const {
    auto v = optInteger(i);
    if (!v) nullInNotNull(*this, i);
    return *v;
}

std::optional<qint64> Row::optInteger(int i) const {
    const SqlValue& v = at(i);
    if (auto* n = std::get_if<qint64>(&v)) return *n;
    // A real is truncated toward zero (2.9 gives 2); text goes through toLongLong, so non-numeric
    // text such as "abc" gives 0.
    if (auto* d = std::get_if<double>(&v)) return static_cast<qint64>(*d);
    if (auto* s = std::get_if<QString>(&v)) return s->toLongLong();
    return std::nullopt;
}

double Row::real(int i) const {
    auto v = optReal(i);
    if (!v) nullInNotNull(*this, i);
    return *v;
}

std::optional<double> Row::optReal(int i) const {
    const SqlValue& v = at(i);
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* n = std::get_if<qint64>(&v)) return static_cast<double>(*n);
    if (auto* s = std::get_if<QString>(&v)) return s->toDouble();
    return std::nullopt;
}

// Any non-zero integer is true, e.g. 2; NULL throws through integer.
bool Row::boolean(int i) const { return integer(i) != 0; }

std::optional<bool> Row::optBoolean(int i) const {
    auto v = optInteger(i);
    if (!v) return std::nullopt;
    return *v != 0;
}

Timestamp Row::time(int i) const { return Timestamp::fromSecondsSinceEpoch(integer(i), false); }

// NULL gives nullopt; any other value is read as whole seconds via optInteger.
std::optional<Timestamp> Row::optTime(int i) const {
    auto v = optInteger(i);
    if (!v) return std::nullopt;
    return Timestamp::fromSecondsSinceEpoch(*v, false);
}

std::vector<Row> rowsOf(const TableSchema& schema, SqlResult&& result) {
    std::vector<Row> rows;
    rows.reserve(result.rows.size());
    const size_t n = static_cast<size_t>(schema.columnCount());
    for (auto& values : result.rows) {
        // Columns selected after selectList are dropped, so a query may append extra expressions;
        // a shorter row is kept as it is.
        if (values.size() > n) values.resize(n);
        rows.emplace_back(&schema, std::move(values));
    }
    return rows;
}

}  // namespace tovaka
