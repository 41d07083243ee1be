#pragma once

#include <QString>
#include <stdexcept>

namespace tovaka {

// A failure reported by SQLite, or by the database layer around it (opening, schema version).
class DatabaseException : public std::runtime_error {
public:
    DatabaseException(const QString& message, int sqliteCode = 0)
        : std::runtime_error(message.toStdString()), code_(sqliteCode) {}
    int sqliteCode() const { return code_; }
    QString message() const { return QString::fromStdString(what()); }

private:
    int code_;
};

// A write refused by a table's write check before any SQL ran; names each failing column and why.
class InvalidDataException : public std::runtime_error {
public:
    explicit InvalidDataException(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

}  // namespace tovaka
