/*
 * Checks AuthService and TovakaApiClient against a FakeBackend whose token times come from a
 * FakeClock, with the session kept as JSON in a MemorySecureStore. The Fixture holds the backend,
 * store and clock, and start() builds a new client and service over them, so calling it again acts
 * as a program restart. The tests cover sign-in, restoring a stored session by its token expiry,
 * background refresh and backfill of missing account details, repeating a call after a 401,
 * sign-out, session watchers, email normalization and the session's JSON form. Pure helpers such
 * as jwtExpiry and AuthSession are tested directly with table data.
 */
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "core/util/json_format_exception.h"
#include "data/services/api_exception.h"
#include "data/services/auth_service.h"
#include "data/services/tovaka_api_client.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/fake_clock.h"
#include "support/memory_secure_store.h"

using namespace tovaka;
using Json = nlohmann::ordered_json;
using test::awaitTask;

namespace {

// The length of one day in seconds, used to set token lifetimes and to move the clock.
constexpr qint64 kDay = 24 * 3600;
const QString kEmail = QStringLiteral("ann@example.org");
const QString kPassword = QStringLiteral("secret-1");

// Runs the task to completion and returns the exception when it is of type E. Any other
// std::exception is logged and gives nullopt, as does a task that does not throw, so a check on
// the result fails in both of those cases.
template <typename E, typename T>
std::optional<E> thrownBy(QCoro::Task<T>&& task) {
    try {
        awaitTask(std::move(task));
    } catch (const E& e) {
        return e;
    } catch (const std::exception& e) {
        qWarning("Unexpected exception: %s", e.what());
    }
    return std::nullopt;
}

// Produces URL-safe Base64 with the trailing '=' removed, which is the form a JWT uses for each of
// its segments.
QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Builds a three-segment token around the given payload. The header and signature segments are
// fixed, so only the payload differs between tokens.
QString tokenWithPayload(const QByteArray& payload) {
    return base64Url(R"({"alg":"HS256"})") + '.' + base64Url(payload) + '.' + base64Url("signature");
}

// Serializes a session exactly as the service stores it, so tests can seed the store. By default
// it carries user id user-1 and role USER.
QString storedSession(const QString& jwt, const std::optional<QString>& userId = QStringLiteral("user-1"),
                      const std::optional<QString>& role = QStringLiteral("USER")) {
    return QString::fromStdString(AuthSession(jwt, kEmail, userId, role).toJson().dump());
}

// The backend, the store and one "run" of the program (client and service) over them; a restart builds a
// new run over the same backend and store.
class Fixture {
public:
    // The backend reads the time through this callback, so moving the clock also moves the
    // backend's clock. The lambda uses clock while backend is being built, which works because
    // clock is declared before backend and so is constructed first.
    Fixture() : backend([this] { return clock.now().secondsSinceEpoch(); }) {
        accountId = backend.addAccount(kEmail, kPassword);
        start();
    }

    // The old service is destroyed first, so it is gone before the client it was built over is
    // replaced. The new client starts with no token until bootstrap or login sets one.
    void start() {
        auth.reset();
        client = std::make_unique<TovakaApiClient>(&network, backend.origin());
        auth = std::make_unique<AuthService>(*client, store, clock);
    }

    // Returns the raw stored text, or nullopt when the key is absent, which lets tests tell
    // "nothing stored" apart from stored text.
    std::optional<QString> stored() const {
        return store.values.contains(AuthService::kSessionKey)
                   ? std::optional<QString>(store.values.value(AuthService::kSessionKey))
                   : std::nullopt;
    }

    // Throws if the stored text is not a valid session, which makes a bad write fail the test.
    std::optional<AuthSession> storedSessionValue() const {
        const auto text = stored();
        return text ? std::optional<AuthSession>(AuthSession::fromJson(Json::parse(text->toStdString())))
                    : std::nullopt;
    }

    FakeClock clock;
    FakeBackend backend;
    QNetworkAccessManager network;
    MemorySecureStore store;
    QString accountId;
    std::unique_ptr<TovakaApiClient> client;
    std::unique_ptr<AuthService> auth;
};

// Runs a call and records how it ended, so that several can run at once.
struct CallOutcome {
    // Set once the call has finished, whether it succeeded or failed.
    bool done = false;
    // Holds the status only when the call failed with an ApiException.
    std::optional<int> errorStatus;
};

// Catches only ApiException, so any other exception still escapes the task. Setting done last
// means done is true only after errorStatus has been filled in.
QCoro::Task<void> recordMe(TovakaApiClient* client, CallOutcome* outcome) {
    try {
        co_await client->me();
    } catch (const ApiException& e) {
        outcome->errorStatus = e.statusCode();
    }
    outcome->done = true;
}

}  // namespace

class TestAuthService : public QObject {
    Q_OBJECT

private slots:
    // The email is typed with blanks and mixed case, and the session and the login form both carry
    // it trimmed and lowercased. The form is URL-encoded, so '@' is sent as %40. One sign-in emits
    // exactly one sessionChanged.
    void signInStoresTheSessionAndTheToken() {
        Fixture f;
        QSignalSpy changes(f.auth.get(), &AuthService::sessionChanged);
        QVERIFY(!f.auth->isSessionKnown());

        const AuthSession session = awaitTask(f.auth->login("  Ann@Example.ORG ", kPassword));

        QCOMPARE(session.email(), kEmail);
        QCOMPARE(session.userId(), std::optional<QString>(f.accountId));
        QCOMPARE(session.role(), std::optional<QString>("USER"));
        QVERIFY(f.auth->isSessionKnown());
        QCOMPARE(f.auth->session(), std::optional<AuthSession>(session));
        QCOMPARE(f.client->tokenStore().accessToken, std::optional<QString>(session.jwt()));
        QCOMPARE(f.storedSessionValue(), std::optional<AuthSession>(session));
        QCOMPARE(changes.count(), 1);
        const QByteArray form = f.backend.server().requests().first().body;
        QVERIFY(form.startsWith("username=ann%40example.org&"));
    }

    // The status and message columns are what the backend returns for each kind of failed sign-in.
    void signInFailuresLeaveTheSessionAlone_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << kEmail << "wrong-pw" << 401 << "Incorrect email or password";
        QTest::newRow("unknown account") << "nobody@example.org" << kPassword << 404
                                         << "No account found for this email";
    }

    void signInFailuresLeaveTheSessionAlone() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, message);
        Fixture f;

        const auto error = thrownBy<ApiException>(f.auth->login(email, password));

        QVERIFY(error);
        QCOMPARE(error->statusCode(), status);
        QCOMPARE(error->message(), std::optional<QString>(message));
        // After a failed sign-in, the session is still unknown, nothing is stored and the client
        // holds no token.
        QVERIFY(!f.auth->isSessionKnown());
        QCOMPARE(f.stored(), std::nullopt);
        QCOMPARE(f.client->tokenStore().accessToken, std::nullopt);
    }

    // The restart creates a new client without a token. Bootstrap restores the stored session and
    // hands its token back to the client, and the me() call shows that token is accepted.
    void theSessionSurvivesARestart() {
        Fixture f;
        const AuthSession session = awaitTask(f.auth->login(kEmail, kPassword));

        f.start();
        QCOMPARE(f.client->tokenStore().accessToken, std::nullopt);
        awaitTask(f.auth->bootstrap());

        QCOMPARE(f.auth->session(), std::optional<AuthSession>(session));
        QCOMPARE(f.client->tokenStore().accessToken, std::optional<QString>(session.jwt()));
        QVERIFY(!f.client->isRefreshing());  // 60 days left: no refresh
        QCOMPARE(QString::fromStdString(awaitTask(f.client->me())["id"].get<std::string>()), f.accountId);
    }

    // With nothing stored, bootstrap still makes the session known, as signed out, and emits one
    // change. It does not mark the session as expired.
    void bootstrapWithoutAStoredSessionIsSignedOut() {
        Fixture f;
        QSignalSpy changes(f.auth.get(), &AuthService::sessionChanged);

        awaitTask(f.auth->bootstrap());

        QVERIFY(f.auth->isSessionKnown());
        QCOMPARE(f.auth->session(), std::nullopt);
        QCOMPARE(changes.count(), 1);
        QVERIFY(!f.auth->sessionExpired());
    }

    // From these rows, a restored token with 29 days or a minute left gets refreshed, while one
    // with 31 days left does not. An expired token is dropped instead of restored, and a token
    // whose expiry cannot be read is restored without a refresh.
    void bootstrapByTokenExpiry_data() {
        QTest::addColumn<qint64>("lifetime");  // 0: a token whose expiry cannot be read
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("expired an hour ago") << -3600LL << false << false;
        QTest::newRow("expires in 29 days") << 29 * kDay << true << true;
        QTest::newRow("expires in 31 days") << 31 * kDay << true << false;
        QTest::newRow("expires in a minute") << 60LL << true << true;
        QTest::newRow("no readable expiry") << 0LL << true << false;
    }

    void bootstrapByTokenExpiry() {
        QFETCH(qint64, lifetime);
        QFETCH(bool, restored);
        QFETCH(bool, refreshes);
        Fixture f;
        // A lifetime of 0 stands for a token that jwtExpiry cannot read.
        const QString jwt = lifetime == 0 ? QStringLiteral("not-a-jwt") : f.backend.issueToken(kEmail, lifetime);
        f.store.values.insert(AuthService::kSessionKey, storedSession(jwt, f.accountId));

        awaitTask(f.auth->bootstrap());

        QCOMPARE(f.auth->session().has_value(), restored);
        QCOMPARE(f.auth->sessionExpired(), !restored);
        QCOMPARE(f.stored().has_value(), restored);
        QCOMPARE(f.client->tokenStore().accessToken.has_value(), restored);
        // A background refresh starts during bootstrap, so this tells whether one was started.
        QCOMPARE(f.client->isRefreshing(), refreshes);
        // Once the refresh ends, exactly one refresh has been made, and the new token has replaced
        // the old one in the service, the client and the store.
        if (refreshes) {
            QVERIFY(QTest::qWaitFor([&] { return !f.client->isRefreshing(); }));
            QCOMPARE(f.backend.refreshCount(), 1);
            QVERIFY(f.auth->session()->jwt() != jwt);
            QCOMPARE(f.client->tokenStore().accessToken, std::optional<QString>(f.auth->session()->jwt()));
            QCOMPARE(f.storedSessionValue(), f.auth->session());
        }
        // takeSessionExpired returns true once and clears the note, so a later check reads false.
        if (!restored) {
            QVERIFY(f.auth->takeSessionExpired());
            QVERIFY(!f.auth->sessionExpired());  // shown once
        }
    }

    // Text that is not JSON, a missing jwt and wrongly typed members all make bootstrap throw
    // JsonFormatException.
    void aStoredSessionThatCannotBeReadFailsBootstrap_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << "{broken";
        QTest::newRow("no jwt") << R"({"email":"ann@example.org","userId":null,"role":null})";
        QTest::newRow("email not text") << R"({"jwt":"a.b.c","email":5})";
        QTest::newRow("role of another type") << R"({"jwt":"a.b.c","email":"a@b.c","role":1})";
    }

    void aStoredSessionThatCannotBeReadFailsBootstrap() {
        QFETCH(QString, text);
        Fixture f;
        f.store.values.insert(AuthService::kSessionKey, text);

        QVERIFY(thrownBy<JsonFormatException>(f.auth->bootstrap()));

        // The session stays unknown and the unreadable text is left in the store unchanged.
        QVERIFY(!f.auth->isSessionKnown());
        QCOMPARE(f.stored(), std::optional<QString>(text));
    }

    // The stored session has no user id or role. Bootstrap restores it at once, then fills in both
    // from /users/me, and isAdmin follows the role once it arrives.
    void aRestoredSessionWithoutAccountIdIsCompleted() {
        Fixture f;
        f.backend.addAccount("admin@example.org", kPassword, "ADMIN");
        const QString jwt = f.backend.issueToken("admin@example.org", 40 * kDay);
        f.store.values.insert(AuthService::kSessionKey,
                              QString::fromStdString(AuthSession(jwt, "admin@example.org").toJson().dump()));

        awaitTask(f.auth->bootstrap());
        QCOMPARE(f.auth->session()->userId(), std::nullopt);  // restored at once, before /users/me answers
        QVERIFY(!f.auth->isAdmin());

        QVERIFY(QTest::qWaitFor([&] { return f.auth->session()->userId().has_value(); }));
        QCOMPARE(f.auth->session()->role(), std::optional<QString>("ADMIN"));
        QVERIFY(f.auth->isAdmin());
        QCOMPARE(f.storedSessionValue(), f.auth->session());
    }

    // When the backfill fails with a 500, the session is kept without its user id, the only
    // sessionChanged is the one from bootstrap, the stored text stays unchanged and no second
    // request is made.
    void aFailingBackfillKeepsTheSession() {
        Fixture f;
        f.backend.server().route("GET", "/api/users/me",
                                 [](const FakeHttpRequest&) { return FakeHttpResponse::json(500, "{}"); });
        const QString jwt = f.backend.issueToken(kEmail, 40 * kDay);
        const QString text = storedSession(jwt, std::nullopt, std::nullopt);
        f.store.values.insert(AuthService::kSessionKey, text);
        QSignalSpy changes(f.auth.get(), &AuthService::sessionChanged);
        // The client lets go of a reply only once it has handed the answer on, and the service takes a failed
        // backfill in that same turn: a released reply means the service has seen the 500.
        const auto released = std::make_shared<int>(0);
        // Attaches a counter to the destruction of each finished reply.
        QObject::connect(&f.network, &QNetworkAccessManager::finished, &f.network, [released](QNetworkReply* r) {
            QObject::connect(r, &QObject::destroyed, [released] { ++*released; });
        });

        awaitTask(f.auth->bootstrap());
        QVERIFY(f.backend.server().waitForRequests(1));
        QTRY_COMPARE_WITH_TIMEOUT(*released, 1, 5000);
        // A single request shows the failed backfill was not retried.
        QCOMPARE(f.backend.server().requestCount(), 1);

        QCOMPARE(changes.count(), 1);
        QCOMPARE(f.auth->session()->userId(), std::nullopt);
        QCOMPARE(f.stored(), std::optional<QString>(text));
    }

    // With 10 days left, bootstrap starts a refresh. A 403 refusal signs the user out: a second
    // change carries no session, the store and the token are cleared, and the session is not
    // marked as expired.
    void aRefreshRefusedWith403SignsOut() {
        Fixture f;
        f.backend.server().route("POST", "/api/auth/refresh", [](const FakeHttpRequest&) {
            return FakeHttpResponse::json(403, R"({"detail":"Account disabled"})");
        });
        f.store.values.insert(AuthService::kSessionKey,
                              storedSession(f.backend.issueToken(kEmail, 10 * kDay), f.accountId));
        QSignalSpy changes(f.auth.get(), &AuthService::sessionChanged);

        awaitTask(f.auth->bootstrap());
        QVERIFY(QTest::qWaitFor([&] { return changes.count() == 2; }));

        QCOMPARE(changes.at(1).at(0).value<std::optional<AuthSession>>(), std::nullopt);
        QCOMPARE(f.auth->session(), std::nullopt);
        QCOMPARE(f.stored(), std::nullopt);
        QCOMPARE(f.client->tokenStore().accessToken, std::nullopt);
        QVERIFY(!f.auth->sessionExpired());
    }

    // The first /users/me gets a 401 with the old token. The refresh is sent with that same old
    // token, and the call is then repeated with the new one. The user id survives the refresh.
    void anUnauthorizedCallRefreshesOnceAndRepeatsWithTheNewToken() {
        Fixture f;
        const AuthSession session = awaitTask(f.auth->login(kEmail, kPassword));
        f.clock.advanceSeconds(61 * kDay);  // the token has expired at the backend, within its refresh grace
        f.backend.server().clearRequests();

        const Json me = awaitTask(f.client->me());

        QCOMPARE(QString::fromStdString(me["email"].get<std::string>()), kEmail);
        QCOMPARE(f.backend.refreshCount(), 1);
        const auto requests = f.backend.server().requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0].path(), QStringLiteral("/api/users/me"));
        QCOMPARE(requests[1].path(), QStringLiteral("/api/auth/refresh"));
        QCOMPARE(requests[2].path(), QStringLiteral("/api/users/me"));
        const QString newToken = f.auth->session()->jwt();
        QVERIFY(newToken != session.jwt());
        QCOMPARE(requests[0].header("Authorization"), "Bearer " + session.jwt().toLatin1());
        QCOMPARE(requests[1].header("Authorization"), "Bearer " + session.jwt().toLatin1());
        QCOMPARE(requests[2].header("Authorization"), "Bearer " + newToken.toLatin1());
        QCOMPARE(f.storedSessionValue(), f.auth->session());
        QCOMPARE(f.auth->session()->userId(), session.userId());
    }

    void concurrentUnauthorizedCallsRefreshOnce() {
        Fixture f;
        awaitTask(f.auth->login(kEmail, kPassword));
        f.clock.advanceSeconds(61 * kDay);
        // Replies to the refresh request are held back, so both calls can be seen while the
        // refresh is still running.
        f.backend.holdReplies("/auth/refresh");

        CallOutcome first;
        CallOutcome second;
        QCoro::Task<void> a = recordMe(f.client.get(), &first);
        QCoro::Task<void> b = recordMe(f.client.get(), &second);
        // One call started the refresh, which is held; the other met it running and failed with its own 401.
        QVERIFY(QTest::qWaitFor([&] { return f.backend.heldReplyCount() == 1 && (first.done || second.done); }));
        // Whichever call finished first is the one that met the running refresh.
        const CallOutcome& failed = first.done ? first : second;
        QCOMPARE(failed.errorStatus, std::optional<int>(401));

        f.backend.releaseHeldReplies();
        awaitTask(std::move(a));
        awaitTask(std::move(b));

        QCOMPARE(int(first.errorStatus.has_value()) + int(second.errorStatus.has_value()), 1);  // the other repeated
        QCOMPARE(f.backend.refreshCount(), 1);
        QCOMPARE(f.client->tokenStore().accessToken, std::optional<QString>(f.auth->session()->jwt()));
    }

    // While signed out, a request goes without an Authorization header, and a 401 does not start a
    // refresh.
    void aCallWhileSignedOutFailsWithoutRefresh() {
        Fixture f;
        awaitTask(f.auth->bootstrap());

        const auto error = thrownBy<ApiException>(f.client->me());

        QVERIFY(error);
        QCOMPARE(error->statusCode(), 401);
        QCOMPARE(f.backend.refreshCount(), 0);
        QCOMPARE(f.backend.server().requests().first().header("Authorization"), QByteArray());
    }

    // Signing out emits one change and leaves the session known but empty, with the store and the
    // client token both cleared.
    void signOutForgetsTheSession() {
        Fixture f;
        awaitTask(f.auth->login(kEmail, kPassword));
        QSignalSpy changes(f.auth.get(), &AuthService::sessionChanged);

        awaitTask(f.auth->logout());

        QCOMPARE(changes.count(), 1);
        QCOMPARE(f.auth->session(), std::nullopt);
        QVERIFY(f.auth->isSessionKnown());
        QCOMPARE(f.stored(), std::nullopt);
        QCOMPARE(f.client->tokenStore().accessToken, std::nullopt);
    }

    // A lifetime of -60 gives a token that expired a minute ago, so bootstrap drops it and sets
    // the expired note, which a later sign-in clears.
    void signInClearsTheExpiredNote() {
        Fixture f;
        f.store.values.insert(AuthService::kSessionKey, storedSession(f.backend.issueToken(kEmail, -60), f.accountId));
        awaitTask(f.auth->bootstrap());
        QVERIFY(f.auth->sessionExpired());

        awaitTask(f.auth->login(kEmail, kPassword));

        QVERIFY(!f.auth->sessionExpired());
    }

    // A watcher added while the session is unknown is not called until sign-in, and is then called
    // exactly once. A watcher added later is called at once with the current session.
    void aLateListenerGetsTheCurrentSessionAtOnce() {
        Fixture f;
        QObject context;
        QList<std::optional<AuthSession>> seen;
        const auto listen = [&](const std::optional<AuthSession>& s) { seen.append(s); };

        f.auth->watchSession(&context, listen);
        QVERIFY(seen.isEmpty());  // nothing known yet
        const AuthSession session = awaitTask(f.auth->login(kEmail, kPassword));
        QObject lateContext;
        QList<std::optional<AuthSession>> lateSeen;
        f.auth->watchSession(&lateContext, [&](const std::optional<AuthSession>& s) { lateSeen.append(s); });

        QCOMPARE(seen, QList<std::optional<AuthSession>>{session});
        QCOMPARE(lateSeen, QList<std::optional<AuthSession>>{session});
    }

    // Registering and asking for a password reset both trim and lowercase the address. Registering
    // does not sign the user in, and registering an existing address fails with the backend's
    // message.
    void signUpAndPasswordResetSendTheTypedAddressNormalized() {
        Fixture f;

        awaitTask(f.auth->registerAccount("  New@Example.ORG ", "another-1"));
        awaitTask(f.auth->requestPasswordReset(" NEW@example.org"));

        QVERIFY(f.backend.checkPassword("new@example.org", "another-1"));
        QCOMPARE(f.backend.passwordResetRequests(), QStringList{"new@example.org"});
        QVERIFY(!f.auth->isSessionKnown());
        const auto error = thrownBy<ApiException>(f.auth->registerAccount(kEmail, "whatever-1"));
        QVERIFY(error);
        QCOMPARE(error->message(), std::optional<QString>("Email already registered"));
    }

    // Only the exact text "ADMIN" counts as an admin role. Lowercase "admin" and a missing role do
    // not.
    void adminRoleIsExact_data() {
        QTest::addColumn<std::optional<QString>>("role");
        QTest::addColumn<bool>("admin");
        QTest::newRow("ADMIN") << std::optional<QString>("ADMIN") << true;
        QTest::newRow("admin") << std::optional<QString>("admin") << false;
        QTest::newRow("USER") << std::optional<QString>("USER") << false;
        QTest::newRow("none") << std::optional<QString>() << false;
    }

    void adminRoleIsExact() {
        QFETCH(std::optional<QString>, role);
        QFETCH(bool, admin);
        QCOMPARE(AuthSession("t", "a@b.c", "u", role).isAdmin(), admin);
    }

    // toJson writes missing user id and role as null, with keys in the order jwt, email, userId,
    // role. fromJson accepts those members being absent. In copyWith, nullopt for the jwt keeps
    // the current one, and the other arguments replace fields.
    void sessionJsonRoundTrip() {
        const AuthSession full("j", "a@b.c", "u1", "ADMIN");
        const AuthSession bare("j", "a@b.c");

        QCOMPARE(QString::fromStdString(bare.toJson().dump()),
                 QStringLiteral(R"({"jwt":"j","email":"a@b.c","userId":null,"role":null})"));
        QCOMPARE(AuthSession::fromJson(full.toJson()), full);
        QCOMPARE(AuthSession::fromJson(Json::parse(R"({"jwt":"j","email":"a@b.c"})")), bare);
        QCOMPARE(full.copyWith("k"), AuthSession("k", "a@b.c", "u1", "ADMIN"));
        QCOMPARE(bare.copyWith(std::nullopt, "u2"), AuthSession("j", "a@b.c", "u2"));
    }

    // Only an integer exp in a three-segment token with a JSON object payload gives an expiry. A
    // row value of -1 means no expiry is expected.
    void jwtExpiry_data() {
        QTest::addColumn<QString>("jwt");
        QTest::addColumn<qint64>("expiry");  // -1: unknown
        QTest::newRow("integer exp") << tokenWithPayload(R"({"exp":1700000000})") << 1700000000LL;
        QTest::newRow("payload needing padding")
            << tokenWithPayload(R"({"exp":1700000000,"sub":"ab"})") << 1700000000LL;
        QTest::newRow("real exp") << tokenWithPayload(R"({"exp":1700000000.5})") << -1LL;
        QTest::newRow("text exp") << tokenWithPayload(R"({"exp":"1700000000"})") << -1LL;
        QTest::newRow("no exp") << tokenWithPayload(R"({"sub":"x"})") << -1LL;
        QTest::newRow("payload not an object") << tokenWithPayload("[1]") << -1LL;
        QTest::newRow("payload not JSON") << tokenWithPayload("exp") << -1LL;
        // One segment short, so the expiry cannot be read even though the payload is valid.
        QTest::newRow("two parts") << "a." + base64Url(R"({"exp":1})") << -1LL;
        QTest::newRow("four parts") << tokenWithPayload(R"({"exp":1})") + ".x" << -1LL;
        QTest::newRow("not Base64") << "a.!!!.c" << -1LL;
    }

    void jwtExpiry() {
        QFETCH(QString, jwt);
        QFETCH(qint64, expiry);
        const std::optional<Timestamp> result = AuthService::jwtExpiry(jwt);
        if (expiry < 0) {
            QCOMPARE(result.has_value(), false);
        } else {
            QVERIFY(result);
            // The expiry is given in UTC, with the exp value taken directly as seconds since the
            // epoch.
            QVERIFY(result->isUtc());
            QCOMPARE(result->secondsSinceEpoch(), expiry);
        }
    }
};

QTEST_MAIN(TestAuthService)
#include "test_auth_service.moc"
