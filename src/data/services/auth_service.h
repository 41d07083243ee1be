#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include "core/util/timestamp.h"
#include "data/services/auth_session.h"

namespace tovaka {

class Clock;
class SecureStore;
class TovakaApiClient;

// Owns the signed-in session: restores it at start, signs in and out, forwards sign-up and password reset,
// and refreshes the access token (registered with the client, whose refresh is single-flight).
// The session is kept whole in the secure store and published through sessionChanged; until bootstrap,
// sign-in or sign-out first sets it, its value is unknown.
class AuthService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSessionKey = "tovaka_auth_session";
    // A restored token that expires sooner than this is refreshed in the background.
    static constexpr qint64 kRefreshWindowSeconds = 2'592'000;

    // The client, store and clock must outlive the service.
    AuthService(TovakaApiClient& client, SecureStore& store, const Clock& clock, QObject* parent = nullptr);
    ~AuthService() override;

    // Restores the stored session. Throws JsonFormatException when the stored text is not a session; then the
    // entry stays and the session stays unknown. A stored token that has expired signs out and sets
    // sessionExpired().
    QCoro::Task<void> bootstrap();
    // Throws OfflineException or ApiException from the client; a failing /users/me does not fail it.
    QCoro::Task<AuthSession> login(QString email, QString password);
    // Creates the account; changes no session state.
    QCoro::Task<void> registerAccount(QString email, QString password);
    QCoro::Task<void> requestPasswordReset(QString email);
    QCoro::Task<void> logout();

    // False until the session was first set (by bootstrap, sign-in or sign-out).
    bool isSessionKnown() const { return known_; }
    // Nothing while unknown or signed out.
    const std::optional<AuthSession>& session() const { return session_; }
    // False while unknown or signed out.
    bool isAdmin() const { return session_ && session_->isAdmin(); }

    // Calls `listener` at once with the current session when it is known, then on every change, until
    // `context` is destroyed.
    QMetaObject::Connection watchSession(QObject* context,
                                         std::function<void(const std::optional<AuthSession>&)> listener);

    // Set when bootstrap found the stored token expired; cleared by sign-in.
    bool sessionExpired() const { return sessionExpired_; }
    // Gives the flag and clears it (the sign-in screen shows its note once).
    bool takeSessionExpired() { return std::exchange(sessionExpired_, false); }

    // The "exp" of a JWT as UTC; nothing unless the token has three parts whose middle one is Base64url JSON
    // with an integer "exp".
    static std::optional<Timestamp> jwtExpiry(const QString& jwt);

signals:
    void sessionChanged(const std::optional<tovaka::AuthSession>& session);

private:
    static QCoro::Task<bool> refreshToken(QPointer<AuthService> self);
    static QCoro::Task<void> backfillSessionFields(QPointer<AuthService> self);
    static QCoro::Task<void> runBackgroundRefresh(QPointer<AuthService> self);

    void setSession(std::optional<AuthSession> session);
    // Writes the session to the store and publishes it, unless another sign-in or sign-out came in between.
    static QCoro::Task<bool> storeAndPublish(QPointer<AuthService> self, AuthSession session, quint64 generation);

    TovakaApiClient& client_;
    SecureStore& store_;
    const Clock& clock_;
    bool known_ = false;
    std::optional<AuthSession> session_;
    bool sessionExpired_ = false;
    // Raised by every sign-in and sign-out, so a refresh or backfill that started before does not bring back
    // the session it started from.
    quint64 generation_ = 0;
};

}  // namespace tovaka
