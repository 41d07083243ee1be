#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace tovaka {

// The signed-in session. Immutable; the e-mail never changes within a session.
class AuthSession {
public:
    AuthSession(QString jwt, QString email, std::optional<QString> userId = std::nullopt,
                std::optional<QString> role = std::nullopt);

    const QString& jwt() const { return jwt_; }
    const QString& email() const { return email_; }
    const std::optional<QString>& userId() const { return userId_; }
    const std::optional<QString>& role() const { return role_; }

    // Exactly the role "ADMIN" (case-sensitive).
    bool isAdmin() const;

    // A replacement of nothing keeps the old value.
    AuthSession copyWith(std::optional<QString> jwt = std::nullopt, std::optional<QString> userId = std::nullopt,
                         std::optional<QString> role = std::nullopt) const;

    // {"jwt", "email", "userId", "role"}; an absent id or role is written as null.
    nlohmann::ordered_json toJson() const;
    // Requires "jwt" and "email" as text; "userId" and "role" may be text, null or missing.
    // Throws JsonFormatException otherwise.
    static AuthSession fromJson(const nlohmann::ordered_json& json);

    bool operator==(const AuthSession& other) const = default;

private:
    QString jwt_;
    QString email_;
    std::optional<QString> userId_;
    std::optional<QString> role_;
};

}  // namespace tovaka
