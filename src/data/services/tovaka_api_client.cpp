#include "data/services/tovaka_api_client.h"

#include <QDeadlineTimer>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <coroutine>
#include <stdexcept>

namespace tovaka {

using Json = TovakaApiClient::Json;
using std::chrono::milliseconds;

namespace detail {

// Owns a reply: abandons it (abort) when dropped before it finished. Safe when the network manager has
// already deleted the reply.
class ReplyHandle {
public:
    ReplyHandle() = default;
    explicit ReplyHandle(QNetworkReply* reply) : reply_(reply) {}
    ReplyHandle(ReplyHandle&& other) noexcept : reply_(std::exchange(other.reply_, nullptr)) {}
    ReplyHandle& operator=(ReplyHandle&& other) noexcept {
        if (this != &other) {
            reset();
            reply_ = std::exchange(other.reply_, nullptr);
        }
        return *this;
    }
    ReplyHandle(const ReplyHandle&) = delete;
    ReplyHandle& operator=(const ReplyHandle&) = delete;
    ~ReplyHandle() { reset(); }

    QNetworkReply* get() const { return reply_.data(); }
    void reset() {
        QPointer<QNetworkReply> reply = std::exchange(reply_, nullptr);
        if (!reply) {
            return;
        }
        if (!reply->isFinished()) {
            reply->abort();
        }
        if (reply) {
            reply->deleteLater();
        }
    }

private:
    QPointer<QNetworkReply> reply_;
};

}  // namespace detail

namespace {

using detail::ReplyHandle;

constexpr const char* kJsonContentType = "application/json";
constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

enum class Until { Finished, Headers, Data };

bool hasReached(QNetworkReply* reply, Until until) {
    if (!reply || reply->isFinished()) {
        return true;
    }
    switch (until) {
        case Until::Finished:
            return false;
        case Until::Headers:
            return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        case Until::Data:
            return reply->bytesAvailable() > 0;
    }
    return true;
}

// Suspends until the reply reaches the point or the limit passes; co_await gives false when the limit passed
// first. The coroutine resumes from the event loop, never inside a signal of the reply, so it may drop the
// reply at once. Await it as a named variable: GCC 12 loses a temporary awaiter that QCoro passes through
// by reference, and resumes a frame that is gone.
class ReplyWait {
public:
    ReplyWait(QNetworkReply* reply, Until until, milliseconds limit) : reply_(reply), until_(until), limit_(limit) {}

    bool await_ready() const { return hasReached(reply_, until_); }

    void await_suspend(std::coroutine_handle<> handle) {
        auto* context = new QObject();
        const auto resume = [context, handle, shared = shared_](bool timedOut) {
            if (shared->fired) {
                return;
            }
            shared->fired = true;
            shared->timedOut = timedOut;
            context->deleteLater();
            handle.resume();
        };
        const auto onEvent = [resume, reply = reply_, until = until_] {
            if (hasReached(reply, until)) {
                resume(false);
            }
        };
        if (QNetworkReply* reply = reply_.data()) {
            QObject::connect(reply, &QNetworkReply::finished, context, onEvent, Qt::QueuedConnection);
            QObject::connect(
                reply, &QObject::destroyed, context, [resume] { resume(false); }, Qt::QueuedConnection);
            if (until_ == Until::Headers) {
                QObject::connect(reply, &QNetworkReply::metaDataChanged, context, onEvent, Qt::QueuedConnection);
            } else if (until_ == Until::Data) {
                QObject::connect(reply, &QIODevice::readyRead, context, onEvent, Qt::QueuedConnection);
            }
        }
        QTimer::singleShot(std::max(limit_, milliseconds(0)), context, [resume] { resume(true); });
    }

    bool await_resume() const { return !shared_->timedOut; }

private:
    struct Shared {
        bool fired = false;
        bool timedOut = false;
    };

    QPointer<QNetworkReply> reply_;
    Until until_;
    milliseconds limit_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

QString timeoutText(milliseconds limit) { return QStringLiteral("No reply within %1 ms").arg(limit.count()); }

// A reply that carries an HTTP status, as opposed to a transport failure (which may also carry one when the
// connection broke during the body).
bool isHttpAnswer(QNetworkReply* reply) {
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        return false;
    }
    const int error = reply->error();
    return error == QNetworkReply::NoError || (error >= 201 && error <= 299) ||
           error == QNetworkReply::ProtocolInvalidOperationError || (error >= 401 && error <= 499);
}

// Throws OfflineException when the reply ended without an HTTP answer.
void requireHttpAnswer(QNetworkReply* reply) {
    if (!reply) {
        throw OfflineException(QStringLiteral("The request was abandoned"));
    }
    if (reply->isFinished() && !isHttpAnswer(reply)) {
        throw OfflineException(reply->errorString());
    }
}

int statusOf(QNetworkReply* reply) { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

bool isSuccess(int status) { return status >= 200 && status <= 299; }

std::string toStd(const QString& text) { return text.toStdString(); }

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

Json decodeBody(const QByteArray& body) {
    if (body.isEmpty()) {
        return Json();
    }
    Json decoded = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (decoded.is_discarded()) {
        return Json(toStd(QString::fromUtf8(body)));
    }
    return decoded;
}

std::optional<QString> textMember(const Json& object, const char* key) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    return fromStd(it->get<std::string>());
}

enum class ErrorRule { Plain, Streamed };

ApiException apiError(int status, const QString& reason, const Json& decoded, ErrorRule rule) {
    const std::optional<QString> reasonPhrase = reason.isEmpty() ? std::nullopt : std::optional<QString>(reason);
    if (decoded.is_object()) {
        const auto it = decoded.find("detail");
        if (it != decoded.end() && !it->is_null()) {
            const Json& detail = *it;
            std::optional<QString> message;
            if (detail.is_string()) {
                message = fromStd(detail.get<std::string>());
            } else if (detail.is_object()) {
                message = textMember(detail, "code");
                if (!message && rule == ErrorRule::Streamed) {
                    message = textMember(detail, "msg");
                }
            } else if (rule == ErrorRule::Streamed && detail.is_array() && !detail.empty()) {
                message = textMember(detail.front(), "msg");
            }
            return ApiException(status, message ? message : reasonPhrase, detail);
        }
    }
    return ApiException(status, reasonPhrase, std::nullopt);
}

void requireObject(const Json& value, const char* operation) {
    if (!value.is_object()) {
        throw ReplyFormatException(QStringLiteral("%1: the reply is not a JSON object").arg(operation));
    }
}

void requireObjectList(const Json& value, const char* operation) {
    if (!value.is_array()) {
        throw ReplyFormatException(QStringLiteral("%1: the reply is not a JSON list").arg(operation));
    }
    for (const Json& item : value) {
        if (!item.is_object()) {
            throw ReplyFormatException(QStringLiteral("%1: the reply list holds a non-object").arg(operation));
        }
    }
}

QString requireText(const Json& object, const char* key, const char* operation) {
    requireObject(object, operation);
    const std::optional<QString> text = textMember(object, key);
    if (!text) {
        throw ReplyFormatException(QStringLiteral("%1: the reply has no text \"%2\"").arg(operation, key));
    }
    return *text;
}

// An id as one path segment. Empty, "." and ".." would change the path's meaning even when encoded.
QString segment(const QString& id) {
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..")) {
        throw std::invalid_argument("Not a usable id for an address: \"" + id.toStdString() + "\"");
    }
    return TovakaApiClient::encodeComponent(id);
}

Json textList(const QStringList& texts) {
    Json list = Json::array();
    for (const QString& text : texts) {
        list.push_back(toStd(text));
    }
    return list;
}

// A quoted-string parameter of a Content-Disposition header: characters that would end it are replaced.
QByteArray dispositionValue(const QString& text) {
    QByteArray bytes = text.toUtf8();
    for (char& c : bytes) {
        if (c == '"' || c == '\\' || c == '\r' || c == '\n') {
            c = '_';
        }
    }
    return bytes;
}

using SendOptions = TovakaApiClient::SendOptions;

// Options are built outside co_await expressions: GCC 12 miscompiles braced initialisers inside them.
SendOptions bearer(std::optional<Json> body = std::nullopt, std::optional<milliseconds> timeout = std::nullopt) {
    SendOptions options;
    options.body = std::move(body);
    options.timeout = timeout;
    return options;
}

SendOptions noBearer(std::optional<Json> body = std::nullopt) {
    SendOptions options;
    options.authed = false;
    options.body = std::move(body);
    return options;
}

Json object(std::initializer_list<std::pair<const char*, Json>> members) {
    Json result = Json::object();
    for (const auto& [key, value] : members) {
        result[key] = value;
    }
    return result;
}

QString decodeUtf8Strict(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw ReplyFormatException(QStringLiteral("The streamed reply is not valid UTF-8"));
    }
    return text;
}

}  // namespace

namespace detail {

struct ApiRequest {
    struct FilePart {
        QByteArray fileName;
        QByteArray contentType;
        QByteArray bytes;
    };

    QByteArray verb;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
    // A multipart form instead of `body`: these text fields, then the file as the part "file".
    QList<QPair<QByteArray, QString>> formFields;
    std::optional<FilePart> file;
};

struct ApiReply {
    int status = 0;
    QString reason;
    QByteArray body;
    QByteArray contentType;
};

}  // namespace detail

namespace {

using detail::ApiReply;
using detail::ApiRequest;

QByteArray verbOf(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get:
            return "GET";
        case HttpMethod::Post:
            return "POST";
        case HttpMethod::Put:
            return "PUT";
        case HttpMethod::Delete:
            return "DELETE";
    }
    return "GET";
}

ReplyHandle startRequest(QNetworkAccessManager* network, const ApiRequest& outgoing) {
    if (!network) {
        throw OfflineException(QStringLiteral("No network access"));
    }
    QNetworkRequest request(outgoing.url);
    for (const auto& [name, value] : outgoing.headers) {
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0) {
            request.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromLatin1(value));
        } else {
            request.setRawHeader(name, value);
        }
    }
    if (outgoing.file) {
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto& [name, value] : outgoing.formFields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"" + name + "\""));
            part.setBody(value.toUtf8());
            form->append(part);
        }
        QHttpPart filePart;
        filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QByteArray("form-data; name=\"file\"; filename=\"" + outgoing.file->fileName + "\""));
        filePart.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromLatin1(outgoing.file->contentType));
        filePart.setBody(outgoing.file->bytes);
        form->append(filePart);
        QNetworkReply* reply = network->post(request, form);
        form->setParent(reply);
        return ReplyHandle(reply);
    }
    if (outgoing.verb == "GET") {
        return ReplyHandle(network->get(request));
    }
    const QByteArray payload = outgoing.body.value_or(QByteArray());
    if (outgoing.verb == "POST") {
        return ReplyHandle(network->post(request, payload));
    }
    if (outgoing.verb == "PUT") {
        return ReplyHandle(network->put(request, payload));
    }
    if (outgoing.verb == "DELETE" && !outgoing.body) {
        return ReplyHandle(network->deleteResource(request));
    }
    return ReplyHandle(network->sendCustomRequest(request, outgoing.verb, payload));
}

// The answer of a finished reply; throws OfflineException when it has none.
ApiReply readFinished(QNetworkReply* reply) {
    requireHttpAnswer(reply);
    ApiReply answer;
    answer.status = statusOf(reply);
    answer.reason = QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    answer.body = reply->readAll();
    answer.contentType = reply->rawHeader("Content-Type");
    return answer;
}

// Starts the request and waits for the reply's status and headers; throws OfflineException when the limit
// passes first or the transport fails.
QCoro::Task<ReplyHandle> openReply(QNetworkAccessManager* network, ApiRequest request, milliseconds limit) {
    ReplyHandle reply = startRequest(network, request);
    ReplyWait wait(reply.get(), Until::Headers, limit);
    if (!co_await wait) {
        throw OfflineException(timeoutText(limit));
    }
    requireHttpAnswer(reply.get());
    co_return reply;
}

QCoro::Task<ApiReply> finishReply(ReplyHandle reply, milliseconds limit) {
    ReplyWait wait(reply.get(), Until::Finished, limit);
    if (!co_await wait) {
        throw OfflineException(timeoutText(limit));
    }
    ApiReply answer = readFinished(reply.get());
    co_return answer;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Transport

TovakaApiClient::TovakaApiClient(QNetworkAccessManager* network, QString origin, ApiClientLimits limits)
    : network_(network), origin_(std::move(origin)), limits_(limits) {
    while (origin_.endsWith(QLatin1Char('/'))) {
        origin_.chop(1);
    }
}

QString TovakaApiClient::apiBase() const { return origin_ + QStringLiteral("/api"); }

QUrl TovakaApiClient::urlFor(const QString& path) const { return QUrl::fromEncoded((apiBase() + path).toUtf8()); }

QString TovakaApiClient::normalizeEmail(const QString& email) { return email.trimmed().toLower(); }

QString TovakaApiClient::encodeComponent(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QList<QPair<QByteArray, QByteArray>> TovakaApiClient::headers(bool authed) const {
    QList<QPair<QByteArray, QByteArray>> result{{"Content-Type", kJsonContentType}};
    if (authed && tokens_.accessToken && !tokens_.accessToken->isEmpty()) {
        result.append({"Authorization", "Bearer " + tokens_.accessToken->toUtf8()});
    }
    return result;
}

QCoro::Task<bool> TovakaApiClient::tryRefresh() {
    if (refreshing_ || !refresh_) {
        co_return false;
    }
    refreshing_ = true;
    const RefreshFunction refresh = refresh_;
    bool refreshed = false;
    try {
        refreshed = co_await refresh();
    } catch (...) {
        refreshed = false;
    }
    refreshing_ = false;
    co_return refreshed;
}

QCoro::Task<ApiReply> TovakaApiClient::perform(ApiRequest request, milliseconds limit) {
    ReplyHandle reply = startRequest(network_, request);
    ApiReply answer = co_await finishReply(std::move(reply), limit);
    co_return answer;
}

QCoro::Task<Json> TovakaApiClient::send(HttpMethod method, QString path, SendOptions options) {
    const milliseconds limit = options.timeout.value_or(limits_.request);
    ApiRequest request;
    request.verb = verbOf(method);
    request.url = urlFor(path);
    request.headers = headers(options.authed);
    if (options.body && method != HttpMethod::Get) {
        request.body = QByteArray::fromStdString(options.body->dump());
    }
    ApiReply reply = co_await perform(request, limit);
    if (reply.status == 401 && options.authed && !options.skipRefresh) {
        if (co_await tryRefresh()) {
            request.headers = headers(options.authed);  // the repeat carries the new token
            reply = co_await perform(request, limit);
        }
    }
    Json decoded = decodeBody(reply.body);
    if (isSuccess(reply.status)) {
        co_return decoded;
    }
    throw apiError(reply.status, reply.reason, decoded, ErrorRule::Plain);
}

// ---------------------------------------------------------------------------------------------------------------
// Account and session

QCoro::Task<QString> TovakaApiClient::login(QString email, QString password) {
    ApiRequest request;
    request.verb = "POST";
    request.url = urlFor(QStringLiteral("/auth/login?remember_me=true"));
    request.headers = {{"Content-Type", kFormContentType}};
    request.body =
        "username=" + QUrl::toPercentEncoding(normalizeEmail(email)) + "&password=" + QUrl::toPercentEncoding(password);
    const ApiReply reply = co_await perform(request, limits_.login);
    const Json decoded = decodeBody(reply.body);
    const std::optional<Json> whole = decoded.is_null() ? std::nullopt : std::optional<Json>(decoded);
    const QString loginFailed = QStringLiteral("Login failed");
    if (!isSuccess(reply.status)) {
        std::optional<QString> detail;
        if (decoded.is_object() && decoded.contains("detail") && decoded["detail"].is_string()) {
            detail = fromStd(decoded["detail"].get<std::string>());
        }
        throw ApiException(reply.status, detail.value_or(loginFailed), whole);
    }
    const std::optional<QString> token = textMember(decoded, "access_token");
    if (!token || token->isEmpty()) {
        throw ApiException(reply.status, loginFailed, whole);
    }
    QString accepted = *token;
    tokens_.accessToken = accepted;
    co_return accepted;
}

QCoro::Task<Json> TovakaApiClient::me() {
    Json reply = co_await send(HttpMethod::Get, QStringLiteral("/users/me"), bearer());
    requireObject(reply, "me");
    co_return reply;
}

QCoro::Task<QString> TovakaApiClient::refreshToken() {
    SendOptions refreshOptions;
    refreshOptions.skipRefresh = true;
    const Json reply =
        co_await send(HttpMethod::Post, QStringLiteral("/auth/refresh?remember_me=true"), refreshOptions);
    QString token = requireText(reply, "access_token", "refreshToken");
    co_return token;
}

QCoro::Task<void> TovakaApiClient::registerAccount(QString email, QString password) {
    Json body = object({{"email", toStd(normalizeEmail(email))}, {"password", toStd(password)}});
    co_await send(HttpMethod::Post, QStringLiteral("/auth/register"), noBearer(std::move(body)));
}

QCoro::Task<void> TovakaApiClient::forgotPassword(QString email) {
    Json body = object({{"email", toStd(normalizeEmail(email))}});
    co_await send(HttpMethod::Post, QStringLiteral("/auth/forgot-password"), noBearer(std::move(body)));
}

QCoro::Task<QString> TovakaApiClient::issueExchangeToken() {
    const Json reply = co_await send(HttpMethod::Post, QStringLiteral("/auth/exchange"), bearer());
    QString token = requireText(reply, "exchange_token", "issueExchangeToken");
    co_return token;
}

QCoro::Task<void> TovakaApiClient::deleteMyAccount(QString email, QString password) {
    Json body = object({{"email", toStd(normalizeEmail(email))}, {"password", toStd(password)}});
    co_await send(HttpMethod::Delete, QStringLiteral("/users/me"), bearer(std::move(body)));
}

// ---------------------------------------------------------------------------------------------------------------
// Configuration, version, broadcast

QCoro::Task<Json> TovakaApiClient::fetchAppConfig() {
    Json reply = co_await send(HttpMethod::Get, QStringLiteral("/app-config"), noBearer());
    requireObject(reply, "fetchAppConfig");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::getBroadcast() {
    Json reply = co_await send(HttpMethod::Get, QStringLiteral("/broadcast/current"), noBearer());
    requireObject(reply, "getBroadcast");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::checkAppVersion(QString platform, QString version) {
    const QString path = QStringLiteral("/version/check?platform=%1&version=%2")
                             .arg(encodeComponent(platform), encodeComponent(version));
    Json reply = co_await send(HttpMethod::Get, path, noBearer());
    requireObject(reply, "checkAppVersion");
    co_return reply;
}

// ---------------------------------------------------------------------------------------------------------------
// Board sync

QCoro::Task<Json> TovakaApiClient::fetchSyncManifest() {
    Json reply = co_await send(HttpMethod::Get, QStringLiteral("/sync/boards"), bearer());
    requireObjectList(reply, "fetchSyncManifest");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::fetchSyncBoard(QString boardId) {
    const QString path = QStringLiteral("/sync/boards/") + segment(boardId);
    Json reply = co_await send(HttpMethod::Get, path, bearer());
    requireObject(reply, "fetchSyncBoard");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::pushSyncBoards(Json pushItems) {
    Json reply = co_await send(HttpMethod::Post, QStringLiteral("/sync/boards"), bearer(std::move(pushItems)));
    requireObjectList(reply, "pushSyncBoards");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::fetchBuiltinManifest(QString languageCode) {
    const QString path = QStringLiteral("/sync/builtin-boards?language=") + encodeComponent(languageCode);
    Json reply = co_await send(HttpMethod::Get, path, bearer());
    requireObjectList(reply, "fetchBuiltinManifest");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::fetchBuiltinBoard(QString boardId) {
    const QString path = QStringLiteral("/sync/builtin-boards/") + segment(boardId);
    Json reply = co_await send(HttpMethod::Get, path, bearer());
    requireObject(reply, "fetchBuiltinBoard");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::uploadMedia(QByteArray bytes, QString contentType, QString mediaId,
                                               std::optional<QString> ownerUserId) {
    ApiRequest request;
    request.verb = "POST";
    request.url = urlFor(QStringLiteral("/sync/media"));
    request.formFields = {{"media_id", mediaId}, {"content_type", contentType}};
    if (ownerUserId) {
        request.formFields.append({"owner_user_id", *ownerUserId});
    }
    request.file = ApiRequest::FilePart{dispositionValue(mediaId), "application/octet-stream", std::move(bytes)};
    const auto bearerOnly = [this] {
        QList<QPair<QByteArray, QByteArray>> result = headers(true);
        result.removeFirst();  // the multipart body brings its own content type
        return result;
    };
    request.headers = bearerOnly();
    ReplyHandle reply = co_await openReply(network_, request, limits_.request);
    if (statusOf(reply.get()) == 401 && co_await tryRefresh()) {
        reply.reset();
        request.headers = bearerOnly();
        reply = co_await openReply(network_, request, limits_.request);
    }
    const ApiReply answer = co_await finishReply(std::move(reply), limits_.request);
    const Json decoded = decodeBody(answer.body);
    if (!isSuccess(answer.status)) {
        throw apiError(answer.status, answer.reason, decoded, ErrorRule::Plain);
    }
    requireObject(decoded, "uploadMedia");
    co_return decoded;
}

QCoro::Task<MediaDownload> TovakaApiClient::downloadMedia(QString mediaId) {
    ApiRequest request;
    request.verb = "GET";
    request.url = urlFor(QStringLiteral("/sync/media/") + segment(mediaId));
    const auto bearerOnly = [this] {
        QList<QPair<QByteArray, QByteArray>> result = headers(true);
        result.removeFirst();
        return result;
    };
    request.headers = bearerOnly();
    ApiReply reply = co_await perform(request, limits_.request);
    if (reply.status == 401 && co_await tryRefresh()) {
        request.headers = bearerOnly();
        reply = co_await perform(request, limits_.request);
    }
    if (!isSuccess(reply.status)) {
        throw ApiException(reply.status, reply.reason.isEmpty() ? std::nullopt : std::optional<QString>(reply.reason),
                           std::nullopt);
    }
    const QString contentType = reply.contentType.isEmpty() ? QStringLiteral("application/octet-stream")
                                                            : QString::fromLatin1(reply.contentType);
    MediaDownload download{reply.body, contentType};
    co_return download;
}

// ---------------------------------------------------------------------------------------------------------------
// Remote control

QCoro::Task<Json> TovakaApiClient::listControllers() {
    Json reply = co_await send(HttpMethod::Get, QStringLiteral("/remote-control/controllers"), bearer());
    requireObjectList(reply, "listControllers");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::addController(QString email) {
    Json body = object({{"email", toStd(normalizeEmail(email))}});
    Json reply =
        co_await send(HttpMethod::Post, QStringLiteral("/remote-control/controllers"), bearer(std::move(body)));
    requireObject(reply, "addController");
    co_return reply;
}

QCoro::Task<void> TovakaApiClient::removeController(QString controllerId) {
    co_await send(HttpMethod::Delete, QStringLiteral("/remote-control/controllers/") + segment(controllerId), bearer());
}

QCoro::Task<Json> TovakaApiClient::listPatients() {
    Json reply = co_await send(HttpMethod::Get, QStringLiteral("/remote-control/patients"), bearer());
    requireObjectList(reply, "listPatients");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::fetchPatientManifest(QString recipientId) {
    const QString path = QStringLiteral("/remote-control/patients/%1/boards").arg(segment(recipientId));
    Json reply = co_await send(HttpMethod::Get, path, bearer());
    requireObjectList(reply, "fetchPatientManifest");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::fetchPatientBoard(QString recipientId, QString boardId) {
    const QString path =
        QStringLiteral("/remote-control/patients/%1/boards/%2").arg(segment(recipientId), segment(boardId));
    Json reply = co_await send(HttpMethod::Get, path, bearer());
    requireObject(reply, "fetchPatientBoard");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::pushPatientBoards(QString recipientId, Json pushItems) {
    const QString path = QStringLiteral("/remote-control/patients/%1/boards").arg(segment(recipientId));
    Json reply = co_await send(HttpMethod::Post, path, bearer(std::move(pushItems)));
    requireObjectList(reply, "pushPatientBoards");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::copyBoardsToPatient(QString recipientId, QStringList sourceBoardIds) {
    const QString path = QStringLiteral("/remote-control/patients/%1/boards/copy").arg(segment(recipientId));
    Json body = object({{"source_board_ids", textList(sourceBoardIds)}});
    Json reply = co_await send(HttpMethod::Post, path, bearer(std::move(body), limits_.longRequest));
    requireObjectList(reply, "copyBoardsToPatient");
    co_return reply;
}

// ---------------------------------------------------------------------------------------------------------------
// Pictures, translation, reports

QCoro::Task<Json> TovakaApiClient::fetchPacks() {
    Json reply = co_await send(HttpMethod::Get, QStringLiteral("/packs"), noBearer());
    requireObject(reply, "fetchPacks");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::searchImages(QString query, QString imageType, int page, QString sourceLanguage) {
    Json body = object({{"q", toStd(query)},
                        {"image_type", toStd(imageType)},
                        {"page", page},
                        {"source_language", toStd(sourceLanguage)}});
    Json reply = co_await send(HttpMethod::Post, QStringLiteral("/images/search"), bearer(std::move(body)));
    requireObject(reply, "searchImages");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::saveWebImage(QString imageId) {
    Json body = object({{"id", toStd(imageId)}});
    Json reply = co_await send(HttpMethod::Post, QStringLiteral("/images/save"), bearer(std::move(body)));
    requireObject(reply, "saveWebImage");
    co_return reply;
}

QCoro::Task<std::vector<std::optional<QString>>> TovakaApiClient::translate(QStringList items, QString sourceLanguage,
                                                                            QString targetLanguage) {
    Json body = object({{"items", textList(items)},
                        {"source_language", toStd(sourceLanguage)},
                        {"target_language", toStd(targetLanguage)}});
    const Json reply = co_await send(HttpMethod::Post, QStringLiteral("/translate"), bearer(std::move(body)));
    if (!reply.is_object() || !reply.contains("translations") || !reply["translations"].is_array()) {
        std::vector<std::optional<QString>> none(static_cast<size_t>(items.size()));
        co_return none;
    }
    std::vector<std::optional<QString>> translations;
    for (const Json& entry : reply["translations"]) {
        translations.push_back(entry.is_string() ? std::optional<QString>(fromStd(entry.get<std::string>()))
                                                 : std::nullopt);
    }
    co_return translations;
}

QCoro::Task<void> TovakaApiClient::reportBug(QString bugType, std::optional<QString> description, Json info) {
    Json body = object({{"bug_type", toStd(bugType)}});
    if (description) {
        body["description"] = toStd(*description);
    }
    body["info"] = std::move(info);
    co_await send(HttpMethod::Post, QStringLiteral("/bug-reports/"), bearer(std::move(body)));
}

QCoro::Task<void> TovakaApiClient::adminSetWordNikud(QString wordHebrew, QString wordCategory,
                                                     std::optional<QString> nikud) {
    Json body = object({{"word_hebrew", toStd(wordHebrew)},
                        {"word_category", toStd(wordCategory)},
                        {"nikud", nikud ? Json(toStd(*nikud)) : Json()}});
    co_await send(HttpMethod::Put, QStringLiteral("/admin/word-overrides/nikud"), bearer(std::move(body)));
}

// ---------------------------------------------------------------------------------------------------------------
// AI

QCoro::Task<Json> TovakaApiClient::importBoard(QString imageBase64, QString imageMediaType) {
    Json body = object({{"imageBase64", toStd(imageBase64)}, {"imageMediaType", toStd(imageMediaType)}});
    Json reply = co_await send(HttpMethod::Post, QStringLiteral("/ai/boards/import"),
                               bearer(std::move(body), limits_.longRequest));
    requireObject(reply, "importBoard");
    co_return reply;
}

// ---------------------------------------------------------------------------------------------------------------
// Administration

QCoro::Task<Json> TovakaApiClient::adminListUsers(QString search, QString sort, QString order, int page,
                                                  bool includeInternal) {
    QStringList pairs;
    const QString trimmed = search.trimmed();
    if (!trimmed.isEmpty()) {
        pairs << QStringLiteral("q=") + encodeComponent(trimmed);
    }
    pairs << QStringLiteral("sort=") + encodeComponent(sort) << QStringLiteral("order=") + encodeComponent(order)
          << QStringLiteral("page=%1").arg(page) << QStringLiteral("page_size=40")
          << QStringLiteral("include_internal=") + (includeInternal ? "true" : "false");
    Json reply = co_await send(HttpMethod::Get, QStringLiteral("/admin/users?") + pairs.join('&'), bearer());
    requireObject(reply, "adminListUsers");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::adminFetchUserBoards(QString userId) {
    const QString path = QStringLiteral("/admin/users/%1/boards").arg(segment(userId));
    Json reply = co_await send(HttpMethod::Get, path, bearer());
    requireObjectList(reply, "adminFetchUserBoards");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::adminFetchUserBoard(QString userId, QString boardId) {
    const QString path = QStringLiteral("/admin/users/%1/boards/%2").arg(segment(userId), segment(boardId));
    Json reply = co_await send(HttpMethod::Get, path, bearer());
    requireObject(reply, "adminFetchUserBoard");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::adminFetchUserCollectionFull(QString userId) {
    const QString path = QStringLiteral("/admin/users/%1/collection/full").arg(segment(userId));
    Json reply = co_await send(HttpMethod::Get, path, bearer(std::nullopt, limits_.longRequest));
    requireObjectList(reply, "adminFetchUserCollectionFull");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::adminCopyBoardsToSelf(QStringList sourceBoardIds) {
    Json body = object({{"source_board_ids", textList(sourceBoardIds)}});
    Json reply = co_await send(HttpMethod::Post, QStringLiteral("/admin/boards/copy-to-self"),
                               bearer(std::move(body), limits_.longRequest));
    requireObjectList(reply, "adminCopyBoardsToSelf");
    co_return reply;
}

// ---------------------------------------------------------------------------------------------------------------
// Streamed lines

struct NdjsonStream::State {
    enum class Phase { NotStarted, Reading, Over };

    TovakaApiClient* client = nullptr;
    QUrl url;
    QByteArray body;
    Phase phase = Phase::NotStarted;
    ReplyHandle reply;
    QByteArray buffer;
    bool skipLineFeed = false;  // the last line ended with CR; an LF right after it belongs to that end
    bool waiting = false;

    void end() {
        phase = Phase::Over;
        reply.reset();
        buffer.clear();
    }

    // The next complete line in the buffer, without its end; nothing when no line end has arrived yet.
    std::optional<QString> takeLine() {
        if (skipLineFeed && !buffer.isEmpty()) {
            if (buffer.front() == '\n') {
                buffer.remove(0, 1);
            }
            skipLineFeed = false;
        }
        qsizetype end = -1;
        for (qsizetype i = 0; i < buffer.size(); ++i) {
            if (buffer[i] == '\n' || buffer[i] == '\r') {
                end = i;
                break;
            }
        }
        if (end < 0) {
            return std::nullopt;
        }
        const QByteArray line = buffer.left(end);
        const bool carriageReturn = buffer[end] == '\r';
        buffer.remove(0, end + 1);
        skipLineFeed = carriageReturn;
        return decodeUtf8Strict(line);
    }

    static QCoro::Task<void> send(std::shared_ptr<State> self, ApiRequest request, milliseconds limit);
    static QCoro::Task<void> open(std::shared_ptr<State> self);
    static QCoro::Task<std::optional<QString>> next(std::shared_ptr<State> self);
};

// Sends the request and waits for the reply's headers. The reply is held in the state from the start, so a
// cancel() abandons it at once; the caller checks the phase afterwards.
QCoro::Task<void> NdjsonStream::State::send(std::shared_ptr<State> self, ApiRequest request, milliseconds limit) {
    self->reply = startRequest(self->client->network_, request);
    ReplyWait wait(self->reply.get(), Until::Headers, limit);
    if (!co_await wait) {
        throw OfflineException(timeoutText(limit));
    }
    if (self->phase == Phase::Reading) {
        requireHttpAnswer(self->reply.get());
    }
}

QCoro::Task<void> NdjsonStream::State::open(std::shared_ptr<State> self) {
    TovakaApiClient* client = self->client;
    const milliseconds limit = client->limits_.request;
    ApiRequest request;
    request.verb = "POST";
    request.url = self->url;
    request.headers = client->headers(true);
    request.body = self->body;

    co_await send(self, request, limit);
    if (self->phase != Phase::Reading) {
        co_return;
    }
    if (statusOf(self->reply.get()) == 401) {
        const bool refreshed = co_await client->tryRefresh();
        if (self->phase != Phase::Reading) {
            co_return;
        }
        if (refreshed) {
            self->reply.reset();
            request.headers = client->headers(true);
            co_await send(self, request, limit);
            if (self->phase != Phase::Reading) {
                co_return;
            }
        }
    }
    const int status = statusOf(self->reply.get());
    if (!isSuccess(status)) {
        ReplyWait wait(self->reply.get(), Until::Finished, limit);
        if (!co_await wait) {
            throw OfflineException(timeoutText(limit));
        }
        if (self->phase != Phase::Reading) {
            co_return;
        }
        const ApiReply answer = readFinished(self->reply.get());
        throw apiError(answer.status, answer.reason, decodeBody(answer.body), ErrorRule::Streamed);
    }
}

QCoro::Task<std::optional<QString>> NdjsonStream::State::next(std::shared_ptr<State> self) {
    if (self->waiting) {
        throw std::logic_error("NdjsonStream::next() called while another next() waits");
    }
    self->waiting = true;
    try {
        if (self->phase == Phase::NotStarted) {
            self->phase = Phase::Reading;
            co_await open(self);
        }
        const milliseconds idle = self->client->limits_.streamIdle;
        QDeadlineTimer deadline(idle);
        while (self->phase == Phase::Reading) {
            if (std::optional<QString> line = self->takeLine()) {
                deadline.setRemainingTime(idle);  // an empty line also shows the backend is alive
                if (!line->isEmpty()) {
                    self->waiting = false;
                    co_return line;
                }
                continue;
            }
            QNetworkReply* reply = self->reply.get();
            if (!reply) {
                break;
            }
            if (reply->isFinished()) {
                requireHttpAnswer(reply);
                self->buffer.append(reply->readAll());
                if (self->buffer.contains('\n') || self->buffer.contains('\r')) {
                    continue;
                }
                std::optional<QString> last = decodeUtf8Strict(self->buffer);
                self->end();
                self->waiting = false;
                if (last->isEmpty()) {
                    last.reset();
                }
                co_return last;
            }
            if (reply->bytesAvailable() == 0) {
                const milliseconds remaining =
                    std::chrono::duration_cast<milliseconds>(deadline.remainingTimeAsDuration());
                ReplyWait wait(reply, Until::Data, remaining);
                if (!co_await wait) {
                    throw OfflineException(QStringLiteral("No line within %1 ms").arg(idle.count()));
                }
                if (self->phase != Phase::Reading) {
                    break;  // cancelled meanwhile
                }
            }
            if (QNetworkReply* current = self->reply.get()) {
                self->buffer.append(current->readAll());
            }
        }
    } catch (...) {
        self->end();
        self->waiting = false;
        throw;
    }
    self->end();
    self->waiting = false;
    co_return std::nullopt;
}

NdjsonStream::NdjsonStream(std::shared_ptr<State> state) : state_(std::move(state)) {}

NdjsonStream& NdjsonStream::operator=(NdjsonStream&& other) noexcept {
    if (this != &other) {
        cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}

NdjsonStream::~NdjsonStream() { cancel(); }

QCoro::Task<std::optional<QString>> NdjsonStream::next() {
    if (!state_) {
        return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
    }
    return State::next(state_);
}

void NdjsonStream::cancel() {
    if (state_) {
        state_->end();
    }
}

NdjsonStream TovakaApiClient::postNdjsonStream(QString path, Json body) {
    auto state = std::make_shared<NdjsonStream::State>();
    state->client = this;
    state->url = urlFor(path);
    state->body = QByteArray::fromStdString(body.dump());
    return NdjsonStream(std::move(state));
}

}  // namespace tovaka
