#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace tovaka {

// The backend answered with a status outside 200-299.
class ApiException : public std::runtime_error {
public:
    // `detail` is the reply's "detail" member as decoded (text, object or list); nothing when it had none.
    ApiException(int statusCode, std::optional<QString> message, std::optional<nlohmann::ordered_json> detail)
        : std::runtime_error(describe(statusCode, message).toStdString()),
          statusCode_(statusCode),
          message_(std::move(message)),
          detail_(std::move(detail)) {}

    int statusCode() const { return statusCode_; }
    const std::optional<QString>& message() const { return message_; }
    const std::optional<nlohmann::ordered_json>& detail() const { return detail_; }

    // "ApiException(<statusCode>): <message>"
    QString toString() const { return QString::fromStdString(what()); }

private:
    static QString describe(int statusCode, const std::optional<QString>& message) {
        return QStringLiteral("ApiException(%1): %2").arg(statusCode).arg(message.value_or(QStringLiteral("null")));
    }

    int statusCode_;
    std::optional<QString> message_;
    std::optional<nlohmann::ordered_json> detail_;
};

// The backend could not be reached: no network, a refused or reset connection, a TLS failure, or a time limit
// that passed. Carries the underlying error's text.
class OfflineException : public std::runtime_error {
public:
    explicit OfflineException(const QString& error)
        : std::runtime_error(("OfflineException: " + error).toStdString()), error_(error) {}

    QString error() const { return error_; }
    // "OfflineException: <error>"
    QString toString() const { return QString::fromStdString(what()); }

private:
    QString error_;
};

// A successful reply that does not have the shape the operation expects, a reply whose JSON the program refuses
// to read (nested too deeply, or a number beyond a double), or a streamed reply that is not valid UTF-8.
// Neither an ApiException nor an OfflineException.
class ReplyFormatException : public std::runtime_error {
public:
    explicit ReplyFormatException(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

}  // namespace tovaka
