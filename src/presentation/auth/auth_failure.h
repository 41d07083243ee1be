#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace tovaka {

class AppLocalizations;

// Why a submit failed, kept as its cause rather than as text, so that a change of the UI language shows it
// again in the new language.
class AuthFailure {
public:
    enum class Kind { offline, unexpected, backend };

    static AuthFailure offline() { return AuthFailure(Kind::offline, {}, 0); }
    static AuthFailure unexpected() { return AuthFailure(Kind::unexpected, {}, 0); }
    static AuthFailure backend(QString message, int statusCode) {
        return AuthFailure(Kind::backend, std::move(message), statusCode);
    }
    // OfflineException, ApiException, or anything else as unexpected.
    static AuthFailure from(std::exception_ptr error);

    Kind kind() const { return kind_; }
    const QString& backendMessage() const { return backendMessage_; }
    int statusCode() const { return statusCode_; }

    // "No internet connection. Please try again.", the backend's message through authBackendError, or
    // "An error occurred. Please try again.".
    QString text(const AppLocalizations& l10n) const;

private:
    AuthFailure(Kind kind, QString backendMessage, int statusCode)
        : kind_(kind), backendMessage_(std::move(backendMessage)), statusCode_(statusCode) {}

    Kind kind_;
    QString backendMessage_;
    int statusCode_;
};

}  // namespace tovaka
