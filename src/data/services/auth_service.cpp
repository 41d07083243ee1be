/*
 * Keeps the signed-in session: restores it from the secure store, signs in and out, refreshes the
 * access token for the client, and announces each change through sessionChanged. Sign-in, sign-out
 * and a restored session each bump generation_. Refresh and backfill note generation_ before their
 * awaits and publish nothing if it changed meanwhile, so newer work always wins. The client's
 * token store is written in step with the session, and the JSON under kSessionKey mirrors what
 * gets published. The coroutines hold a QPointer to the service and stop once it is gone.
 */
#include "data/services/auth_service.h"

#include <QStringDecoder>
#include <QStringList>

#include "core/util/describe_error.h"
#include "core/util/json_format_exception.h"
#include "core/util/json_parse.h"
#include "core/util/log_categories.h"
#include "data/services/api_exception.h"
#include "data/services/tovaka_api_client.h"
#include "platform/clock.h"
#include "platform/secure_store.h"

namespace tovaka {

namespace {

using Json = nlohmann::ordered_json;

// Beyond this many seconds from the epoch no date can be formed; such an "exp" counts as unknown.
constexpr qint64 kLargestExpirySeconds = 8'640'000'000'000;

// Gives nothing for a non-object reply or for a member that is missing or not text, so a malformed
// account reply never throws here.
std::optional<QString> textOf(const Json& object, const char* key) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

// Compact JSON of the session, the same text that bootstrap parses back.
QString sessionText(const AuthSession& session) { return QString::fromStdString(session.toJson().dump()); }

}  // namespace

AuthService::AuthService(TovakaApiClient& client, SecureStore& store, const Clock& clock, QObject* parent)
    : QObject(parent), client_(client), store_(store), clock_(clock) {
    // The client keeps this function for its whole life; once the service is gone it refreshes nothing.
    client_.setRefreshFunction([self = QPointer<AuthService>(this)]() { return refreshToken(self); });
}

AuthService::~AuthService() = default;

QCoro::Task<void> AuthService::bootstrap() {
    QPointer<AuthService> self(this);
    const std::optional<QString> stored = co_await store_.read(QString::fromLatin1(kSessionKey));
    // The store read can outlive the service, so nothing is touched after it is destroyed.
    if (!self) {
        co_return;
    }
    // With nothing stored, a signed-out state is still published, so watchSession listeners learn
    // that the state is known.
    if (!stored) {
        client_.tokenStore().accessToken.reset();
        setSession(std::nullopt);
        co_return;
    }
    // Unparsable text throws out of bootstrap, and the stored entry stays in place.
    const Json json = parseJsonOrDiscarded(stored->toStdString());
    if (json.is_discarded()) {
        throw JsonFormatException("The stored session is not JSON");
    }
    const AuthSession restored = AuthSession::fromJson(json);

    const std::optional<Timestamp> expiry = jwtExpiry(restored.jwt());
    const Timestamp now = clock_.now();
    // Only an expiry strictly before now discards the session; a token whose expiry cannot be read
    // is restored as it is.
    if (expiry && *expiry < now) {
        sessionExpired_ = true;
        // Bumping the generation before the await makes any refresh or backfill started for an
        // older session publish nothing.
        ++generation_;
        client_.tokenStore().accessToken.reset();
        co_await store_.remove(QString::fromLatin1(kSessionKey));
        if (!self) {
            co_return;
        }
        setSession(std::nullopt);
        co_return;
    }

    ++generation_;
    client_.tokenStore().accessToken = restored.jwt();
    setSession(restored);

    const qint64 windowMicroseconds = kRefreshWindowSeconds * 1'000'000;
    // An expiry that is now or inside the window starts a refresh. For instance, 90 s ahead
    // against a 300 s window gives 90'000'000 < 300'000'000.
    if (expiry && expiry->microsecondsSinceEpoch() - now.microsecondsSinceEpoch() < windowMicroseconds) {
        // Not awaited: bootstrap returns while the refresh runs through the client's tryRefresh,
        // which skips it if a refresh is already running.
        runBackgroundRefresh(self);
    }
    if (!restored.userId() || !restored.role()) {
        // Sessions stored without an id or role get them filled in later from the account details.
        backfillSessionFields(self);
    }
}

QCoro::Task<AuthSession> AuthService::login(QString email, QString password) {
    QPointer<AuthService> self(this);
    TovakaApiClient& client = client_;
    // The normalized address is the one sent and the one kept in the session.
    const QString normalized = TovakaApiClient::normalizeEmail(email);
    const QString token = co_await client.login(normalized, password);
    if (!self) {
        throw std::runtime_error("AuthService was destroyed during sign-in");
    }

    std::optional<QString> userId;
    std::optional<QString> role;
    try {
        const Json me = co_await client.me();
        userId = textOf(me, "id");
        // The role is taken only together with an id, so a session never has a role without a
        // user.
        if (userId) {
            role = textOf(me, "role");
        }
    } catch (...) {
        // The account details are completed later; signing in does not depend on them.
        qCInfo(lcAuth).noquote() << "[Auth] Account details not fetched:" << describeError(std::current_exception());
    }
    if (!self) {
        throw std::runtime_error("AuthService was destroyed during sign-in");
    }

    const AuthSession session(token, normalized, userId, role);
    // The generation is taken before the store write; if a logout or another sign-in changes it
    // during the write, this session is neither installed in the client nor published, though the
    // caller still receives it.
    const quint64 generation = ++generation_;
    co_await store_.write(QString::fromLatin1(kSessionKey), sessionText(session));
    if (!self) {
        throw std::runtime_error("AuthService was destroyed during sign-in");
    }
    if (generation == generation_) {
        client_.tokenStore().accessToken = token;
        sessionExpired_ = false;
        setSession(session);
    }
    co_return session;
}

QCoro::Task<void> AuthService::registerAccount(QString email, QString password) {
    co_await client_.registerAccount(TovakaApiClient::normalizeEmail(email), password);
}

QCoro::Task<void> AuthService::requestPasswordReset(QString email) {
    co_await client_.forgotPassword(TovakaApiClient::normalizeEmail(email));
}

QCoro::Task<void> AuthService::logout() {
    QPointer<AuthService> self(this);
    const quint64 generation = ++generation_;
    // The token is cleared before the await, so calls made while the entry is removed go out
    // without a bearer.
    client_.tokenStore().accessToken.reset();
    co_await store_.remove(QString::fromLatin1(kSessionKey));
    // A sign-in that begins while the entry is removed bumps the generation and keeps its own
    // session.
    if (self && generation == generation_) {
        setSession(std::nullopt);
    }
}

QMetaObject::Connection AuthService::watchSession(QObject* context,
                                                  std::function<void(const std::optional<AuthSession>&)> listener) {
    // Once a state has been published, a new listener gets it at once (even when signed out);
    // before that it only waits for the signal.
    if (known_) {
        listener(session_);
    }
    return connect(this, &AuthService::sessionChanged, context, std::move(listener));
}

// Reads "exp" from the middle segment without checking the signature; any malformed step gives
// nothing.
std::optional<Timestamp> AuthService::jwtExpiry(const QString& jwt) {
    const QStringList parts = jwt.split(QLatin1Char('.'));
    if (parts.size() != 3) {
        return std::nullopt;
    }
    QByteArray payload = parts[1].toLatin1();
    // Both base64 alphabets are accepted by mapping to the URL-safe one, then padded: a
    // 22-character payload gets two "=" to reach 24.
    payload.replace('+', '-').replace('/', '_');
    while (payload.size() % 4 != 0) {
        payload.append('=');
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*decoded);
    if (utf8.hasError()) {
        return std::nullopt;
    }
    const Json claims = parseJsonOrDiscarded(text.toStdString());
    if (claims.is_discarded() || !claims.is_object()) {
        return std::nullopt;
    }
    const auto exp = claims.find("exp");
    if (exp == claims.end() || !exp->is_number_integer()) {
        return std::nullopt;
    }
    // Large unsigned values are rejected before get<qint64>, which could not hold them.
    if (exp->is_number_unsigned() && exp->get<quint64>() > quint64(kLargestExpirySeconds)) {
        return std::nullopt;
    }
    const qint64 seconds = exp->get<qint64>();
    if (seconds > kLargestExpirySeconds || seconds < -kLargestExpirySeconds) {
        return std::nullopt;
    }
    return Timestamp::fromSecondsSinceEpoch(seconds, true);
}

void AuthService::setSession(std::optional<AuthSession> session) {
    // known_ is set even for a signed-out state, so watchSession replays it.
    known_ = true;
    session_ = std::move(session);
    emit sessionChanged(session_);
}

QCoro::Task<bool> AuthService::storeAndPublish(QPointer<AuthService> self, AuthSession session, quint64 generation) {
    // The generation is checked before and after the write; false means the service is gone or a
    // newer session took over.
    if (!self || generation != self->generation_) {
        co_return false;
    }
    co_await self->store_.write(QString::fromLatin1(kSessionKey), sessionText(session));
    if (!self || generation != self->generation_) {
        co_return false;
    }
    self->setSession(std::move(session));
    co_return true;
}

QCoro::Task<bool> AuthService::refreshToken(QPointer<AuthService> self) {
    if (!self || !self->session_) {
        co_return false;
    }
    const quint64 generation = self->generation_;
    TovakaApiClient& client = self->client_;
    QString token;
    bool refused = false;
    try {
        token = co_await client.refreshToken();
    } catch (const ApiException& e) {
        // Only 401 or 403 means the server refused the session; other failures keep it for a later
        // try.
        if (e.statusCode() != 401 && e.statusCode() != 403) {
            co_return false;
        }
        refused = true;
    } catch (...) {
        co_return false;
    }
    if (!self || generation != self->generation_ || !self->session_) {
        co_return false;
    }
    if (refused) {
        // Signing out bumps the generation, so refresh and backfill work for this session stops.
        co_await self->logout();
        co_return false;
    }
    // The client gets the new token before the write, so the call waiting on this refresh can
    // repeat with it; the stored and published session follow only while the generation matches.
    client.tokenStore().accessToken = token;
    const bool published = co_await storeAndPublish(self, self->session_->copyWith(token), generation);
    co_return published;
}

QCoro::Task<void> AuthService::runBackgroundRefresh(QPointer<AuthService> self) {
    if (!self) {
        co_return;
    }
    TovakaApiClient& client = self->client_;
    // Goes through the client so it shares the guard that lets only one refresh run; its result is
    // ignored.
    co_await client.tryRefresh();
}

QCoro::Task<void> AuthService::backfillSessionFields(QPointer<AuthService> self) {
    if (!self || !self->session_) {
        co_return;
    }
    const quint64 generation = self->generation_;
    TovakaApiClient& client = self->client_;
    Json me;
    try {
        me = co_await client.me();
    } catch (...) {
        co_return;
    }
    if (!self || generation != self->generation_ || !self->session_) {
        co_return;
    }
    const std::optional<QString> userId = textOf(me, "id");
    const std::optional<QString> role = textOf(me, "role");
    // A reply with neither field leaves the stored session unchanged.
    if (!userId && !role) {
        co_return;
    }
    co_await storeAndPublish(self, self->session_->copyWith(std::nullopt, userId, role), generation);
}

}  // namespace tovaka
