/*
 * Maps SQLite's five storage classes onto one variant and turns domain values into it by the
 * storage conventions. Each optional helper gives the NULL alternative when the optional is empty.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>
#include <variant>

#include "core/util/timestamp.h"

namespace tovaka {

// One SQLite value: NULL, INTEGER, REAL, TEXT or BLOB.
using SqlValue = std::variant<std::nullptr_t, qint64, double, QString, QByteArray>;

// True only for the NULL alternative; an empty text or a zero stays non-null.
inline bool isNull(const SqlValue& v) { return std::holds_alternative<std::nullptr_t>(v); }

// Conversions for the storage conventions: booleans as 0/1, times as whole seconds, enums by name.
inline SqlValue sqlInt(qint64 v) { return v; }
// Stored as qint64 so it binds as INTEGER: true gives 1, false gives 0.
inline SqlValue sqlBool(bool v) { return qint64(v ? 1 : 0); }
inline SqlValue sqlText(const QString& v) { return v; }
inline SqlValue sqlReal(double v) { return v; }
// Whole seconds from Timestamp, read back by Row::time.
inline SqlValue sqlTime(const Timestamp& t) { return t.secondsSinceEpoch(); }
template <typename T>
SqlValue sqlOptional(const std::optional<T>& v, SqlValue (*convert)(const T&)) {
    // convert runs only when a value is set.
    return v ? convert(*v) : SqlValue(nullptr);
}
inline SqlValue sqlOptionalText(const std::optional<QString>& v) { return v ? SqlValue(*v) : SqlValue(nullptr); }
inline SqlValue sqlOptionalInt(const std::optional<qint64>& v) { return v ? SqlValue(*v) : SqlValue(nullptr); }
// The variant has no int alternative, so the value is widened to qint64.
inline SqlValue sqlOptionalInt(const std::optional<int>& v) { return v ? SqlValue(qint64(*v)) : SqlValue(nullptr); }
inline SqlValue sqlOptionalReal(const std::optional<double>& v) { return v ? SqlValue(*v) : SqlValue(nullptr); }
inline SqlValue sqlOptionalBool(const std::optional<bool>& v) { return v ? sqlBool(*v) : SqlValue(nullptr); }
inline SqlValue sqlOptionalTime(const std::optional<Timestamp>& v) { return v ? sqlTime(*v) : SqlValue(nullptr); }

}  // namespace tovaka
