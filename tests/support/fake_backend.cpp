/*
 * Serves an HTTP backend for tests on a local FakeHttpServer, with every route mounted under
 * "/api". It covers accounts with salted PBKDF2 password hashes and HMAC-signed tokens,
 * configuration and version policy, a generated picture catalogue, word translation and a timed
 * line stream. Every handler runs through respond(), which turns thrown errors into 500 replies
 * and can hold replies of chosen paths until releaseHeldReplies(). Accounts and metadata live in a
 * FakeBackendStore; sync, media, remote control, admin, reports and AI routes come from helper
 * objects built at the end of setUp(). Time is the injected clock, or the wall clock, plus an
 * offset.
 */
#include "support/fake_backend.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QDateTime>
#include <QImage>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "support/fake_backend_admin.h"
#include "support/fake_backend_ai.h"
#include "support/fake_backend_ai_edit.h"
#include "support/fake_backend_media.h"
#include "support/fake_backend_remote_control.h"
#include "support/fake_backend_replies.h"
#include "support/fake_backend_reports.h"
#include "support/fake_backend_sync.h"

namespace tovaka {

namespace {

using Json = FakeBackend::Json;
using namespace fake_backend;

// Iteration count for hashPassword(); changing it makes hashes already kept in an existing
// database file stop matching.
constexpr int kPbkdf2Iterations = 2000;
// Page size of searchImages(). For example, an empty photo query matches all 24 photos and gives
// total_pages 8, and page 2 holds matches 4 to 6.
constexpr int kHitsPerPage = 3;

// Words the stand-in can translate and find pictures for: English, Hebrew, Arabic.
struct WordRow {
    const char* en;
    const char* he;
    const char* ar;
};

const WordRow kWords[] = {
    {"hello", "שלום", "مرحبا"}, {"yes", "כן", "نعم"},       {"no", "לא", "لا"},        {"more", "עוד", "المزيد"},
    {"eat", "לאכול", "يأكل"},   {"drink", "לשתות", "يشرب"}, {"water", "מים", "ماء"},   {"bread", "לחם", "خبز"},
    {"milk", "חלב", "حليب"},    {"play", "לשחק", "يلعب"},   {"home", "בית", "بيت"},    {"cat", "חתול", "قطة"},
    {"dog", "כלב", "كلب"},      {"apple", "תפוח", "تفاحة"}, {"ball", "כדור", "كرة"},   {"sun", "שמש", "شمس"},
    {"tree", "עץ", "شجرة"},     {"car", "מכונית", "سيارة"}, {"flower", "פרח", "زهرة"}, {"i want", "אני רוצה", "أريد"},
};

// Words with pictures in the web catalogue, each with a hue for its drawings.
const std::pair<const char*, int> kPictureWords[] = {
    {"cat", 30},   {"dog", 20},  {"apple", 0},   {"ball", 210}, {"house", 15}, {"sun", 50},
    {"tree", 120}, {"car", 240}, {"water", 195}, {"bread", 35}, {"milk", 60},  {"flower", 300},
};

// Any language but these three yields an empty string, which searchImages() and translate() treat
// as no match.
QString wordIn(const WordRow& row, const QString& language) {
    if (language == QLatin1String("he")) return QString::fromUtf8(row.he);
    if (language == QLatin1String("ar")) return QString::fromUtf8(row.ar);
    if (language == QLatin1String("en")) return QString::fromUtf8(row.en);
    return {};
}

// Decodes a form-urlencoded body. '+' becomes a space before percent-decoding, so an encoded "%2B"
// survives as '+'. A pair without '=' gets an empty value, and a repeated key keeps its last
// value.
QMap<QString, QString> formFields(const QByteArray& body) {
    QMap<QString, QString> fields;
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty()) continue;
        const qsizetype eq = pair.indexOf('=');
        QByteArray key = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        key.replace('+', ' ');
        value.replace('+', ' ');
        fields.insert(QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value));
    }
    return fields;
}

// Token encoding uses the URL-safe alphabet with no '=' padding, so no token part ever contains
// '.', '+' or '/'.
QByteArray base64Url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Restores the padding that base64Url() strips ("abc" becomes "abc="). Any character outside the
// URL-safe alphabet gives nullopt rather than a partial decode.
std::optional<QByteArray> fromBase64Url(const QByteArray& text) {
    QByteArray padded = text;
    while (padded.size() % 4 != 0) padded.append('=');
    auto decoded =
        QByteArray::fromBase64Encoding(padded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

// Keeps comparing after the first difference, so the running time depends only on the length.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

// Numeric parts of "1.2.3" or "1.2.3+45" (the build number is ignored).
QList<int> versionParts(const QString& version) {
    // A part that is not a number counts as 0, so "1.x.3" gives [1, 0, 3].
    QList<int> parts;
    for (const QString& part : version.section(QLatin1Char('+'), 0, 0).split(QLatin1Char('.'))) {
        parts.append(part.toInt());
    }
    return parts;
}

// Missing trailing parts count as 0, so "1.2" is not below "1.2.0". "1.2.3" is below "1.10"
// because 2 < 10 at the second part.
bool versionBelow(const QString& version, const QString& bound) {
    const QList<int> a = versionParts(version);
    const QList<int> b = versionParts(bound);
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int x = a.value(i, 0);
        const int y = b.value(i, 0);
        if (x != y) return x < y;
    }
    return false;
}

// The header must start with exactly "Bearer " (this case, one space). Anything else yields an
// empty token, which authenticate() answers with 401.
QByteArray bearerToken(const FakeHttpRequest& request) {
    const QByteArray header = request.header("Authorization");
    if (!header.startsWith("Bearer ")) return {};
    return header.mid(7).trimmed();
}

// UTC ISO 8601 text with a trailing 'Z' and no fractional seconds, as me() sends created_at.
QString isoTime(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate); }

}  // namespace

// Without a database path the store is never given a file to open.
FakeBackend::FakeBackend(std::function<qint64()> clockSeconds, QObject* parent)
    : QObject(parent), server_(new FakeHttpServer(this)), clock_(std::move(clockSeconds)) {
    setUp(QString());
}

FakeBackend::FakeBackend(const QString& databasePath, std::function<qint64()> clockSeconds, QObject* parent)
    : QObject(parent), server_(new FakeHttpServer(this)), clock_(std::move(clockSeconds)) {
    setUp(databasePath);
}

// The order matters here. The store must exist before the signing secret is read from it. The
// helper objects receive *this only after the store, secret, catalogue and base routes are in
// place, and starter boards are seeded last.
void FakeBackend::setUp(const QString& databasePath) {
    store_ = std::make_unique<FakeBackendStore>();
    // A failed open records the store's own message, or a generic one if it left none; setup
    // continues either way.
    if (!databasePath.isEmpty() && !store_->openFile(databasePath, &databaseError_) && databaseError_.isEmpty()) {
        databaseError_ = QStringLiteral("cannot open %1").arg(databasePath);
    }
    const QString secretKey = QStringLiteral("token_secret");
    // Reusing a stored secret of at least 32 bytes keeps tokens signed in an earlier run over the
    // same database file valid. A shorter or missing secret is replaced with 32 fresh random bytes
    // and stored.
    if (const std::optional<QByteArray> stored = store_->meta(secretKey); stored && stored->size() >= 32) {
        secret_ = *stored;
    } else {
        secret_.resize(32);
        QRandomGenerator::system()->generate(secret_.begin(), secret_.end());
        store_->setMeta(secretKey, secret_);
    }

    // Defaults that tests can replace: no word overrides or replacements, broadcast off, and both
    // packs enabled.
    appConfig_ = Json{{"word_overrides", Json::array()}, {"word_replacements", Json::array()}};
    broadcast_ = Json{{"enabled", false}, {"text", ""}};
    packs_ = Json::array({Json{{"id", "tovaka"}, {"enabled", true}}, Json{{"id", "arasaac"}, {"enabled", true}}});

    // Builds 48 entries (12 words, each as photo and illustration, each in 2 variants) with ids
    // counting up from 1001. "cat" gets 1001 and 1002 as photos and 1003 and 1004 as
    // illustrations.
    qint64 nextId = 1001;
    for (const auto& [word, hue] : kPictureWords) {
        for (const char* type : {"photo", "illustration"}) {
            for (int variant = 0; variant < 2; ++variant) {
                catalog_.push_back({nextId++, QString::fromLatin1(word), QString::fromLatin1(type), hue, variant});
            }
        }
    }

    // These paths are relative; route() prefixes "/api" and wraps each handler in respond().
    route("POST", "/auth/login", &FakeBackend::login);
    route("POST", "/auth/register", &FakeBackend::registerAccount);
    route("POST", "/auth/refresh", &FakeBackend::refresh);
    route("POST", "/auth/forgot-password", &FakeBackend::forgotPassword);
    route("POST", "/auth/exchange", &FakeBackend::exchange);
    route("GET", "/users/me", &FakeBackend::me);
    route("DELETE", "/users/me", &FakeBackend::deleteMe);
    route("GET", "/app-config", &FakeBackend::appConfig);
    route("GET", "/broadcast/current", &FakeBackend::broadcast);
    route("GET", "/version/check", &FakeBackend::versionCheck);
    route("GET", "/packs", &FakeBackend::packs);
    route("POST", "/images/search", &FakeBackend::searchImages);
    route("POST", "/images/save", &FakeBackend::saveImage);
    routePrefix("GET", "/images/thumb/", &FakeBackend::thumbnail);
    routePrefix("GET", "/images/", &FakeBackend::image);
    route("POST", "/translate", &FakeBackend::translate);
    route("POST", "/dev/stream-lines", &FakeBackend::streamLines);

    sync_ = std::make_unique<FakeBackendSync>(*this);
    media_ = std::make_unique<FakeBackendMedia>(*this);
    remoteControl_ = std::make_unique<FakeBackendRemoteControl>(*this);
    admin_ = std::make_unique<FakeBackendAdmin>(*this);
    reports_ = std::make_unique<FakeBackendReports>(*this);
    ai_ = new FakeBackendAi(*this);
    aiEdit_ = new FakeBackendAiEdit(*this);
    sync_->seedStarterBoards();
}

FakeBackend::~FakeBackend() = default;

bool FakeBackend::listenOn(quint16 port) { return server_->listenOn(port); }

quint16 FakeBackend::port() const { return server_->port(); }

QString FakeBackend::origin() const { return server_->baseUrl().toString(); }

// Every handler reads time here, so offsetSeconds_ shifts token issue, expiry, login stamps and
// account creation together.
qint64 FakeBackend::nowSeconds() const {
    return (clock_ ? clock_() : QDateTime::currentSecsSinceEpoch()) + offsetSeconds_;
}

// With an injected clock the result is whole seconds scaled up, so the sub-second part is always
// zero.
qint64 FakeBackend::nowMicroseconds() const {
    if (clock_) return nowSeconds() * 1'000'000;
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count() + offsetSeconds_ * 1'000'000;
}

// ---------------------------------------------------------------------------------------------------------------
// State for tests

QString FakeBackend::addAccount(const QString& email, const QString& password, const QString& role, bool verified) {
    // The email is stored trimmed and lower-cased so lookups through account() ignore case and
    // spaces. Each account gets its own 16-byte random salt.
    Account account;
    account.id = QStringLiteral("user-%1").arg(store_->nextAccountNumber());
    account.email = email.trimmed().toLower();
    account.role = role;
    account.verified = verified;
    account.salt.resize(16);
    QRandomGenerator::system()->generate(account.salt.begin(), account.salt.end());
    account.passwordHash = hashPassword(password, account.salt);
    account.createdAt = nowSeconds();
    // The account row and any starter templates are written inside one store transaction. sync_ is
    // checked because it stays null until late in setUp().
    store_->transaction([&] {
        store_->insertAccount(account);
        if (sync_ && sync_->givesStarterTemplates()) sync_->giveStarterTemplates(account.id);
    });
    return account.id;
}

std::optional<FakeBackend::Account> FakeBackend::account(const QString& email) const {
    return store_->accountByEmail(email.trimmed().toLower());
}

bool FakeBackend::checkPassword(const QString& email, const QString& password) const {
    const std::optional<Account> found = account(email);
    return found && sameBytes(hashPassword(password, found->salt), found->passwordHash);
}

// An unknown email gives an empty string rather than a token.
QString FakeBackend::issueToken(const QString& email, qint64 lifetimeSeconds) {
    const std::optional<Account> found = account(email);
    return found ? signToken(*found, nowSeconds() + lifetimeSeconds) : QString();
}

// Raising tokenVersion makes every earlier token fail the "ver" check in accountForToken(),
// including for refresh.
void FakeBackend::revokeTokens(const QString& email) {
    if (const std::optional<Account> found = account(email)) {
        store_->setTokenVersion(found->id, found->tokenVersion + 1);
    }
}

// Sorted so that the result does not depend on the container's iteration order.
QStringList FakeBackend::savedImageIds(const QString& email) const {
    const std::optional<Account> found = account(email);
    if (!found) return {};
    QStringList ids = savedImages_.value(found->id).values();
    ids.sort();
    return ids;
}

// held_ is emptied before writing, so any reply held while this loop runs stays for the next call.
void FakeBackend::releaseHeldReplies() {
    for (HeldReply& reply : std::exchange(held_, {})) {
        reply.stream->write(reply.body);
        reply.stream->finish();
    }
}

void FakeBackend::setBroadcast(bool enabled, const QString& text) {
    broadcast_ = Json{{"enabled", enabled}, {"text", toStd(text)}};
}

void FakeBackend::setVersionPolicy(const QString& minSupported, const QString& latest, const QString& updateUrl) {
    minSupported_ = minSupported;
    latest_ = latest;
    updateUrl_ = updateUrl;
}

// ---------------------------------------------------------------------------------------------------------------
// Plumbing

void FakeBackend::route(const QByteArray& method, const QString& apiPath, Handler handler) {
    // Binds a member handler to this backend and forwards it to the FakeHttpHandler overload.
    route(method, apiPath, [this, handler](const FakeHttpRequest& request) { return (this->*handler)(request); });
}

void FakeBackend::routePrefix(const QByteArray& method, const QString& apiPrefix, Handler handler) {
    routePrefix(method, apiPrefix,
                [this, handler](const FakeHttpRequest& request) { return (this->*handler)(request); });
}

void FakeBackend::route(const QByteArray& method, const QString& apiPath, FakeHttpHandler handler) {
    server_->route(method, QStringLiteral("/api") + apiPath,
                   [this, handler](const FakeHttpRequest& request) { return respond(request, handler); });
}

void FakeBackend::routePrefix(const QByteArray& method, const QString& apiPrefix, FakeHttpHandler handler) {
    server_->routePrefix(method, QStringLiteral("/api") + apiPrefix,
                         [this, handler](const FakeHttpRequest& request) { return respond(request, handler); });
}

// Exceptions from any handler become a 500 detail reply, so a broken store shows up as a server
// error on the client side.
FakeHttpResponse FakeBackend::respond(const FakeHttpRequest& request, const FakeHttpHandler& handler) {
    FakeHttpResponse response;
    try {
        response = handler(request);
    } catch (const std::exception& e) {
        // A fault of the stand-in (its store failing, say) is the server's error, not the client's.
        qWarning("Backend stand-in: %s", e.what());
        response = detailReply(500, QStringLiteral("Internal Server Error"));
    }
    // Drops the leading "/api" (4 characters) so heldPaths_ is keyed like route paths:
    // "/api/users/me" becomes "/users/me".
    const QString apiPath = request.path().mid(4);
    // A reply that already streams is never held.
    if (!heldPaths_.contains(apiPath) || response.stream) {
        return response;
    }
    // The body moves onto a fresh stream that releaseHeldReplies() writes and finishes later, so
    // the client's reply waits until then.
    auto stream = FakeHttpStream::create();
    held_.push_back({stream, response.body});
    response.stream = stream;
    response.body.clear();
    return response;
}

QByteArray FakeBackend::hashPassword(const QString& password, const QByteArray& salt) const {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, kPbkdf2Iterations,
                                              32);
}

// Builds a compact HS256 JWT: base64url header and claims joined by '.', then the HMAC-SHA256 of
// that text under secret_. "ver" ties the token to the account's current tokenVersion, and "jti"
// counts up so two tokens issued in the same second still differ.
QString FakeBackend::signToken(const Account& account, qint64 expiresAt) {
    const Json header{{"alg", "HS256"}, {"typ", "JWT"}};
    const Json claims{{"sub", toStd(account.id)},
                      {"email", toStd(account.email)},
                      {"role", toStd(account.role)},
                      {"iat", nowSeconds()},
                      {"exp", expiresAt},
                      {"ver", account.tokenVersion},
                      {"jti", nextTokenNumber_++}};
    const QByteArray signedPart =
        base64Url(QByteArray::fromStdString(header.dump())) + '.' + base64Url(QByteArray::fromStdString(claims.dump()));
    const QByteArray signature = QMessageAuthenticationCode::hash(signedPart, secret_, QCryptographicHash::Sha256);
    return QString::fromLatin1(signedPart + '.' + base64Url(signature));
}

// Checks run in order: three parts, the signature, decodable JSON claims with an integer "exp",
// expiry, then an account whose tokenVersion equals "ver". Any failure gives nullopt.
std::optional<FakeBackend::Account> FakeBackend::accountForToken(const QString& token, bool forRefresh) {
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3) return std::nullopt;
    const QByteArray expected =
        QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], secret_, QCryptographicHash::Sha256);
    const std::optional<QByteArray> signature = fromBase64Url(parts[2]);
    if (!signature || !sameBytes(*signature, expected)) return std::nullopt;
    const std::optional<QByteArray> payload = fromBase64Url(parts[1]);
    if (!payload) return std::nullopt;
    const Json claims = Json::parse(payload->constData(), payload->constData() + payload->size(), nullptr, false);
    if (claims.is_discarded() || !claims.is_object() || !claims.contains("exp") || !claims["exp"].is_number_integer()) {
        return std::nullopt;
    }
    const qint64 expiresAt = claims["exp"].get<qint64>();
    // A refresh accepts a token up to refreshGrace_ seconds after exp. With exp 1000 and a grace
    // of 600, refresh still works at 1600 but not at 1601.
    const qint64 lastValid = forRefresh ? expiresAt + refreshGrace_ : expiresAt;
    if (nowSeconds() > lastValid) return std::nullopt;
    std::optional<Account> account = store_->accountById(textMember(claims, "sub"));
    // A deleted account and a raised tokenVersion both reject tokens whose signature and expiry
    // are fine.
    const bool current = account && claims.contains("ver") && claims["ver"].is_number_integer() &&
                         claims["ver"].get<int>() == account->tokenVersion;
    if (!current) return std::nullopt;
    return account;
}

// failure must point to a response; it is written only when nullopt is returned.
std::optional<FakeBackend::Account> FakeBackend::authenticate(const FakeHttpRequest& request, FakeHttpResponse* failure,
                                                              bool forRefresh) {
    // A missing token and a rejected token get different details, though both are 401.
    const QByteArray token = bearerToken(request);
    if (token.isEmpty()) {
        *failure = detailReply(401, QStringLiteral("Not authenticated"));
        return std::nullopt;
    }
    std::optional<Account> account = accountForToken(QString::fromLatin1(token), forRefresh);
    if (!account) {
        *failure = detailReply(401, QStringLiteral("Could not validate credentials"));
    }
    return account;
}

// The role compares without case, so "Admin" counts.
bool FakeBackend::isAdmin(const Account& account) {
    return account.role.compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Accounts and tokens

FakeHttpResponse FakeBackend::login(const FakeHttpRequest& request) {
    // The body is form-encoded, and the email arrives in the "username" field.
    const QMap<QString, QString> form = formFields(request.body);
    const QString email = form.value(QStringLiteral("username")).trimmed().toLower();
    const QString password = form.value(QStringLiteral("password"));
    if (email.isEmpty()) return invalidField("body", "username", QStringLiteral("Field required"));
    if (password.isEmpty()) return invalidField("body", "password", QStringLiteral("Field required"));

    const std::optional<Account> account = this->account(email);
    // The checks run in this order, so an unknown email gets 404, and an unverified account with a
    // wrong password gets 401 rather than 403.
    if (!account) return detailReply(404, QStringLiteral("No account found for this email"));
    if (!sameBytes(hashPassword(password, account->salt), account->passwordHash)) {
        return detailReply(401, QStringLiteral("Incorrect email or password"));
    }
    if (!account->verified) return detailReply(403, QStringLiteral("Email not verified"));

    const bool rememberMe = request.query().queryItemValue(QStringLiteral("remember_me")) == QLatin1String("true");
    // remember_me=true gives tokenLifetime_; any other value, or none, gives 86400 seconds (one
    // day).
    const qint64 lifetime = rememberMe ? tokenLifetime_ : 24 * 3600;
    // Stored under "last_login:" plus the account id, as decimal seconds.
    store_->setMeta(QStringLiteral("last_login:") + account->id, QByteArray::number(nowSeconds()));
    return jsonReply(
        200, Json{{"access_token", toStd(signToken(*account, nowSeconds() + lifetime))}, {"token_type", "bearer"}});
}

FakeHttpResponse FakeBackend::registerAccount(const FakeHttpRequest& request) {
    const std::optional<Json> body = jsonBody(request);
    if (!body) return badJson();
    const QString email = textMember(*body, "email").trimmed().toLower();
    const QString password = textMember(*body, "password");
    if (!isValidEmail(email))
        return invalidField("body", "email", QStringLiteral("value is not a valid email address"));
    // Length is counted in UTF-16 code units by QString::size().
    if (password.size() < 6) {
        return invalidField("body", "password", QStringLiteral("Password must be at least 6 characters"));
    }
    if (account(email)) return detailReply(400, QStringLiteral("Email already registered"));
    const QString id = addAccount(email, password);
    return jsonReply(201, Json{{"id", toStd(id)}, {"email", toStd(email)}});
}

FakeHttpResponse FakeBackend::refresh(const FakeHttpRequest& request) {
    // Counted before authentication, so rejected refreshes count too.
    ++refreshCount_;
    FakeHttpResponse failure;
    // forRefresh lets a token that is expired but within the grace period through.
    const std::optional<Account> account = authenticate(request, &failure, true);
    if (!account) return failure;
    const bool rememberMe = request.query().queryItemValue(QStringLiteral("remember_me")) == QLatin1String("true");
    const qint64 lifetime = rememberMe ? tokenLifetime_ : 24 * 3600;
    return jsonReply(
        200, Json{{"access_token", toStd(signToken(*account, nowSeconds() + lifetime))}, {"token_type", "bearer"}});
}

FakeHttpResponse FakeBackend::forgotPassword(const FakeHttpRequest& request) {
    const std::optional<Json> body = jsonBody(request);
    if (!body) return badJson();
    const QString email = textMember(*body, "email").trimmed().toLower();
    if (!isValidEmail(email))
        return invalidField("body", "email", QStringLiteral("value is not a valid email address"));
    // Records the normalised address for tests to inspect, whether or not an account has it.
    passwordResets_.append(email);
    // The same answer whether or not the account exists, so the endpoint does not reveal accounts.
    return jsonReply(200, Json{{"status", "ok"}});
}

FakeHttpResponse FakeBackend::exchange(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    if (!authenticate(request, &failure)) return failure;
    // 24 random bytes encode to 32 base64url characters; the value is not kept anywhere here.
    QByteArray random(24, '\0');
    QRandomGenerator::system()->generate(random.begin(), random.end());
    return jsonReply(200, Json{{"exchange_token", toStd(QString::fromLatin1(base64Url(random)))}, {"expires_in", 60}});
}

FakeHttpResponse FakeBackend::me(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    const std::optional<Account> account = authenticate(request, &failure);
    if (!account) return failure;
    return jsonReply(200, Json{{"id", toStd(account->id)},
                               {"email", toStd(account->email)},
                               {"role", toStd(account->role)},
                               {"created_at", toStd(isoTime(account->createdAt))}});
}

FakeHttpResponse FakeBackend::deleteMe(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    const std::optional<Account> account = authenticate(request, &failure);
    if (!account) return failure;
    const std::optional<Json> body = jsonBody(request);
    if (!body) return badJson();
    // The refusals name their reason in "detail": the caller is signed in, so neither is an authentication failure.
    const QString email = textMember(*body, "email").trimmed().toLower();
    // Compared after normalising, so case and surrounding spaces do not matter.
    if (email != account->email) return detailReply(400, QStringLiteral("email_mismatch"));
    if (!checkPassword(email, textMember(*body, "password"))) {
        return detailReply(403, QStringLiteral("invalid_password"));
    }
    // Saved pictures are dropped from the in-memory map first; the account's store rows go with
    // deleteAccount().
    savedImages_.remove(account->id);
    store_->deleteAccount(account->id);
    return noContent();
}

// ---------------------------------------------------------------------------------------------------------------
// Configuration, version, broadcast, packs

FakeHttpResponse FakeBackend::appConfig(const FakeHttpRequest&) { return jsonReply(200, appConfig_); }

FakeHttpResponse FakeBackend::broadcast(const FakeHttpRequest&) { return jsonReply(200, broadcast_); }

// update_required wins over update_available. With minimum 2.0 and latest 2.3, version 1.9 gives
// update_required, 2.1 gives update_available and 2.3 gives ok. An empty policy field disables its
// check and is sent as null.
FakeHttpResponse FakeBackend::versionCheck(const FakeHttpRequest& request) {
    const QUrlQuery query = request.query();
    const QString platform = query.queryItemValue(QStringLiteral("platform"), QUrl::FullyDecoded);
    const QString version = query.queryItemValue(QStringLiteral("version"), QUrl::FullyDecoded);
    if (platform.isEmpty()) return invalidField("query", "platform", QStringLiteral("Field required"));
    if (version.isEmpty()) return invalidField("query", "version", QStringLiteral("Field required"));
    QString status = QStringLiteral("ok");
    if (!minSupported_.isEmpty() && versionBelow(version, minSupported_)) {
        status = QStringLiteral("update_required");
    } else if (!latest_.isEmpty() && versionBelow(version, latest_)) {
        status = QStringLiteral("update_available");
    }
    Json reply{{"status", toStd(status)}};
    reply["update_url"] = updateUrl_.isEmpty() ? Json() : Json(toStd(updateUrl_));
    reply["min_supported"] = minSupported_.isEmpty() ? Json() : Json(toStd(minSupported_));
    reply["latest"] = latest_.isEmpty() ? Json() : Json(toStd(latest_));
    return jsonReply(200, reply);
}

FakeHttpResponse FakeBackend::packs(const FakeHttpRequest&) { return jsonReply(200, Json{{"packs", packs_}}); }

// ---------------------------------------------------------------------------------------------------------------
// Web pictures

const FakeBackend::CatalogImage* FakeBackend::catalogImage(qint64 id) const {
    const auto it = std::find_if(catalog_.begin(), catalog_.end(), [id](const CatalogImage& c) { return c.id == id; });
    return it == catalog_.end() ? nullptr : &*it;
}

// Draws a PNG once per id and size and caches it in pictures_ under "<id>/<size>". An unknown id
// gives empty bytes, which image() and thumbnail() turn into 404.
QByteArray FakeBackend::pictureBytes(qint64 imageId, bool thumbnail) {
    const CatalogImage* entry = catalogImage(imageId);
    if (!entry) return {};
    const int size = thumbnail ? 48 : 192;
    const QString key = QStringLiteral("%1/%2").arg(imageId).arg(size);
    if (pictures_.contains(key)) return pictures_.value(key);

    // A light background in the word's hue with a darker disc (photos) or square (illustrations), shifted
    // by the variant, so every picture differs.
    const QColor background = QColor::fromHsv(entry->hue, 40, 250);
    const QColor shape = QColor::fromHsv((entry->hue + entry->variant * 25) % 360, 200, 180);
    QImage picture(size, size, QImage::Format_RGB32);
    // Variant 0 shifts the shape left by a tenth of the size and variant 1 shifts it right. At 192
    // px the centre is 76.8 or 115.2, with radius 57.6.
    const double centre = size / 2.0 + (entry->variant == 0 ? -size / 10.0 : size / 10.0);
    const double radius = size * 0.3;
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size; ++x) {
            // Each pixel is tested at its centre, hence the 0.5 offsets.
            const double dx = x + 0.5 - centre;
            const double dy = y + 0.5 - size / 2.0;
            const bool inside = entry->type == QLatin1String("photo")
                                    ? dx * dx + dy * dy <= radius * radius
                                    : std::abs(dx) <= radius && std::abs(dy) <= radius;
            line[x] = (inside ? shape : background).rgb();
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    pictures_.insert(key, bytes);
    return bytes;
}

FakeHttpResponse FakeBackend::searchImages(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    if (!authenticate(request, &failure)) return failure;
    const std::optional<Json> body = jsonBody(request);
    if (!body) return badJson();
    // The query is trimmed and lower-cased, and catalogue words are lower-case, so matching
    // ignores case.
    const QString query = textMember(*body, "q").trimmed().toLower();
    const QString type = textMember(*body, "image_type");
    const QString language = textMember(*body, "source_language");
    if (type != QLatin1String("photo") && type != QLatin1String("illustration")) {
        return invalidField("body", "image_type", QStringLiteral("Input should be 'photo' or 'illustration'"));
    }
    // page must be a JSON integer of at least 1. A page past the end gives empty hits, not an
    // error.
    if (!body->contains("page") || !(*body)["page"].is_number_integer() || (*body)["page"].get<int>() < 1) {
        return invalidField("body", "page", QStringLiteral("Input should be a positive integer"));
    }
    const int page = (*body)["page"].get<int>();

    // Queries in Hebrew or Arabic are searched by their English word.
    QString resolved = query;
    // Only an exact match with a whole kWords entry is replaced; any other text is searched as it
    // is.
    if (language == QLatin1String("he") || language == QLatin1String("ar")) {
        for (const WordRow& row : kWords) {
            if (wordIn(row, language) == query) {
                resolved = QString::fromUtf8(row.en);
                break;
            }
        }
    }
    std::vector<const CatalogImage*> matches;
    for (const CatalogImage& entry : catalog_) {
        // This is a substring match, so "a" finds every word containing it, and an empty query
        // matches every picture of the type.
        if (entry.type == type && (resolved.isEmpty() || entry.word.contains(resolved))) {
            matches.push_back(&entry);
        }
    }
    // Ceiling division: 2 matches give 1 page, 4 give 2, and 0 give 0.
    const int totalPages = static_cast<int>((matches.size() + kHitsPerPage - 1) / kHitsPerPage);
    Json hits = Json::array();
    for (size_t i = size_t(page - 1) * kHitsPerPage; i < matches.size() && i < size_t(page) * kHitsPerPage; ++i) {
        hits.push_back(Json{
            {"id", matches[i]->id}, {"provider", "pixabay"}, {"width", 192}, {"height", 192}, {"author", "Stand-in"}});
    }
    return jsonReply(200, Json{{"hits", hits},
                               {"page", page},
                               {"total_pages", totalPages},
                               {"resolved_query", toStd(resolved)},
                               {"attribution", "Pixabay"}});
}

FakeHttpResponse FakeBackend::saveImage(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    const std::optional<Account> account = authenticate(request, &failure);
    if (!account) return failure;
    const std::optional<Json> body = jsonBody(request);
    if (!body) return badJson();
    QString id;
    // The id is accepted as a JSON integer or as text; either way it must parse as a number that
    // names a catalogue picture.
    if (body->contains("id") && (*body)["id"].is_number_integer()) {
        id = QString::number((*body)["id"].get<qint64>());
    } else {
        id = textMember(*body, "id");
    }
    bool numeric = false;
    const qint64 number = id.toLongLong(&numeric);
    if (!numeric || !catalogImage(number)) {
        return codeReply(404, "image_not_found", QStringLiteral("No such picture"));
    }
    // Recorded per account id; savedImageIds() reads it and deleteMe() drops it.
    savedImages_[account->id].insert(id);
    return jsonReply(200, Json{{"ref", toStd(QStringLiteral("pixabay://") + id)}});
}

FakeHttpResponse FakeBackend::image(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    if (!authenticate(request, &failure)) return failure;
    bool numeric = false;
    // The id is the last path segment, so "/api/images/1001" serves picture 1001 at 192 px.
    const qint64 id = request.path().section(QLatin1Char('/'), -1).toLongLong(&numeric);
    const QByteArray bytes = numeric ? pictureBytes(id, false) : QByteArray();
    if (bytes.isEmpty()) return codeReply(404, "image_not_found", QStringLiteral("No such picture"));
    return FakeHttpResponse{200, {{"Content-Type", "image/png"}}, bytes};
}

// The token comes from a "token" query item first and falls back to the Authorization header. Both
// a missing and a rejected token get the same 401 detail here.
FakeHttpResponse FakeBackend::thumbnail(const FakeHttpRequest& request) {
    const QString queryToken = request.query().queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    const QString token = queryToken.isEmpty() ? QString::fromLatin1(bearerToken(request)) : queryToken;
    if (token.isEmpty() || !accountForToken(token, false)) {
        return detailReply(401, QStringLiteral("Could not validate credentials"));
    }
    bool numeric = false;
    const qint64 id = request.path().section(QLatin1Char('/'), -1).toLongLong(&numeric);
    const QByteArray bytes = numeric ? pictureBytes(id, true) : QByteArray();
    if (bytes.isEmpty()) return codeReply(404, "image_not_found", QStringLiteral("No such picture"));
    return FakeHttpResponse{200, {{"Content-Type", "image/png"}}, bytes};
}

// ---------------------------------------------------------------------------------------------------------------
// Translation and streamed lines

FakeHttpResponse FakeBackend::translate(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    if (!authenticate(request, &failure)) return failure;
    const std::optional<Json> body = jsonBody(request);
    if (!body) return badJson();
    if (!body->contains("items") || !(*body)["items"].is_array()) {
        return invalidField("body", "items", QStringLiteral("Input should be a valid list"));
    }
    const QString source = textMember(*body, "source_language");
    const QString target = textMember(*body, "target_language");
    Json translations = Json::array();
    for (const Json& item : (*body)["items"]) {
        // Non-string items and unknown words yield null, so the reply keeps one entry per item, in
        // the same order.
        const QString text = item.is_string() ? QString::fromStdString(item.get<std::string>()).trimmed() : QString();
        Json translation;
        for (const WordRow& row : kWords) {
            // Matching ignores case and surrounding spaces. An unsupported source or target
            // language matches nothing.
            if (!text.isEmpty() && wordIn(row, source).compare(text, Qt::CaseInsensitive) == 0 &&
                !wordIn(row, target).isEmpty()) {
                translation = toStd(wordIn(row, target));
                break;
            }
        }
        translations.push_back(translation);
    }
    return jsonReply(200, Json{{"translations", translations}});
}

FakeHttpResponse FakeBackend::streamLines(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    if (!authenticate(request, &failure)) return failure;
    const std::optional<Json> body = jsonBody(request);
    if (!body) return badJson();
    if (!body->contains("lines") || !(*body)["lines"].is_array()) {
        return invalidField("body", "lines", QStringLiteral("Input should be a valid list"));
    }
    QList<QByteArray> lines;
    for (const Json& entry : (*body)["lines"]) {
        lines.append(entry.is_string() ? QByteArray::fromStdString(entry.get<std::string>())
                                       : QByteArray::fromStdString(entry.dump()));
    }
    // interval_ms is clamped to 0..60000; when it is absent or not an integer the interval is 10
    // ms.
    const int interval = body->contains("interval_ms") && (*body)["interval_ms"].is_number_integer()
                             ? std::clamp((*body)["interval_ms"].get<int>(), 0, 60000)
                             : 10;

    auto stream = FakeHttpStream::create();
    // The position lives in a shared pointer because the lambda captures by value and must advance
    // across ticks.
    auto next = std::make_shared<qsizetype>(0);
    auto* timer = new QTimer(this);
    timer->setInterval(interval);
    // Each tick sends one line in two writes, the second ending in a newline: "abcde" goes out as
    // "ab" then "cde\n", so a reader must join partial chunks. The tick after the last line, or
    // once the stream is closed, finishes the stream and deletes the timer.
    connect(timer, &QTimer::timeout, this, [stream, lines, next, timer] {
        if (!stream->isOpen() || *next >= lines.size()) {
            stream->finish();
            timer->stop();
            timer->deleteLater();
            return;
        }
        const QByteArray& line = lines[(*next)++];
        stream->write(line.left(line.size() / 2));
        stream->write(line.mid(line.size() / 2) + '\n');
    });
    timer->start();
    // The reply returns at once, and the lines follow as the timer fires.
    return FakeHttpResponse::streamed(200, "application/x-ndjson", stream);
}

}  // namespace tovaka
