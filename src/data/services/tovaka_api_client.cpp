/*
 * Turns each backend endpoint into a coroutine that builds a path, picks send options and checks
 * the shape of the JSON reply before returning it. Most calls go through send with options from
 * bearer or noBearer. Login, media upload and media download build an ApiRequest and call the
 * transport directly, so they decode the body and turn a non-success status into an exception
 * themselves. Ids placed in paths go through segment and query values through encodeComponent,
 * while shape checks throw ReplyFormatException naming the operation. Login also writes the
 * accepted access token to tokenStore.
 */
#include "data/services/tovaka_api_client.h"

#include <QStringList>
#include <QUrl>
#include <stdexcept>

#include "data/services/api_json.h"

namespace tovaka {

using Json = TovakaApiClient::Json;
using std::chrono::milliseconds;

namespace {

// Content type of the login request, whose credentials go as form fields rather than JSON.
constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

using api_json::decodeBody;
using api_json::fromStd;
using api_json::textMember;
using api_json::toStd;

// The operation name goes into the message, so a log shows which call received the unexpected
// reply.
void requireObject(const Json& value, const char* operation) {
    if (!value.is_object()) {
        throw ReplyFormatException(QStringLiteral("%1: the reply is not a JSON object").arg(operation));
    }
}

// An empty list passes; a single non-object item anywhere in it rejects the whole reply.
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

// The object check comes first, so a list or null reply fails with the object message rather than
// the missing-text one.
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
    // Thrown as std::invalid_argument, not a reply error, because the value comes from the caller;
    // every use builds its path before sending, so nothing goes out.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..")) {
        throw std::invalid_argument("Not a usable id for an address: \"" + id.toStdString() + "\"");
    }
    return TovakaApiClient::encodeComponent(id);
}

// Keeps the list's order, so positions in the request match positions in the caller's list.
Json textList(const QStringList& texts) {
    Json list = Json::array();
    for (const QString& text : texts) {
        list.push_back(toStd(text));
    }
    return list;
}

// A quoted-string parameter of a Content-Disposition header: characters that would end it are replaced.
QByteArray dispositionValue(const QString& text) {
    // Works on UTF-8 bytes; every replaced character is ASCII, so the bytes of multi-byte
    // characters never match and stay whole. Example: a"b becomes a_b.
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
    // Only body and timeout are set; every other field keeps SendOptions' defaults.
    SendOptions options;
    options.body = std::move(body);
    options.timeout = timeout;
    return options;
}

SendOptions noBearer(std::optional<Json> body = std::nullopt) {
    SendOptions options;
    // Used for register, forgot password, configuration, broadcast, version check and packs, which
    // carry no bearer token.
    options.authed = false;
    options.body = std::move(body);
    return options;
}

// Members are written in order, so a later pair with the same key overwrites an earlier one.
Json object(std::initializer_list<std::pair<const char*, Json>> members) {
    Json result = Json::object();
    for (const auto& [key, value] : members) {
        result[key] = value;
    }
    return result;
}

}  // namespace

// All requests go through transport_, built here from the network manager, the origin and the
// limits.
TovakaApiClient::TovakaApiClient(QNetworkAccessManager* network, QString origin, ApiClientLimits limits)
    : transport_(network, std::move(origin), limits) {}

QString TovakaApiClient::normalizeEmail(const QString& email) { return email.trimmed().toLower(); }

// ---------------------------------------------------------------------------------------------------------------
// Account and session

QCoro::Task<QString> TovakaApiClient::login(QString email, QString password) {
    ApiRequest request;
    request.verb = "POST";
    // remember_me=true is fixed in the query, for login as for refresh.
    request.url = urlFor(QStringLiteral("/auth/login?remember_me=true"));
    request.headers = {{"Content-Type", kFormContentType}};
    // Both values are percent-encoded, so an & or = inside the password cannot split the form.
    request.body =
        "username=" + QUrl::toPercentEncoding(normalizeEmail(email)) + "&password=" + QUrl::toPercentEncoding(password);
    // Taken before the await; if the client is closed while waiting, the call throws
    // OfflineException instead of using its members.
    const AliveFlag::Token alive = alive_.token();
    const ApiReply reply = co_await transport_.perform(request, limits().login);
    if (!*alive) {
        throw OfflineException(QStringLiteral("The client was closed"));
    }
    const Json decoded = decodeBody(reply.body);
    // A null decoded body is handed to ApiException as no body at all.
    const std::optional<Json> whole = decoded.is_null() ? std::nullopt : std::optional<Json>(decoded);
    const QString loginFailed = QStringLiteral("Login failed");
    if (!ApiTransport::isSuccess(reply.status)) {
        std::optional<QString> detail;
        // The server's detail becomes the message only when it is a string; otherwise the message
        // is "Login failed".
        if (decoded.is_object() && decoded.contains("detail") && decoded["detail"].is_string()) {
            detail = fromStd(decoded["detail"].get<std::string>());
        }
        throw ApiException(reply.status, detail.value_or(loginFailed), whole);
    }
    const std::optional<QString> token = textMember(decoded, "access_token");
    // A success status without a non-empty access_token is still a failure, reported with that
    // status.
    if (!token || token->isEmpty()) {
        throw ApiException(reply.status, loginFailed, whole);
    }
    QString accepted = *token;
    // The token is stored before it is returned, so it is already in tokenStore when the caller
    // resumes.
    tokenStore().accessToken = accepted;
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
    // Unlike login, the refreshed token is only returned here, not written to tokenStore.
    QString token = requireText(reply, "access_token", "refreshToken");
    co_return token;
}

QCoro::Task<void> TovakaApiClient::registerAccount(QString email, QString password) {
    Json body = object({{"email", toStd(normalizeEmail(email))}, {"password", toStd(password)}});
    // The reply's content is not read; only errors raised by send reach the caller.
    co_await send(HttpMethod::Post, QStringLiteral("/auth/register"), noBearer(std::move(body)));
}

QCoro::Task<void> TovakaApiClient::forgotPassword(QString email) {
    Json body = object({{"email", toStd(normalizeEmail(email))}});
    co_await send(HttpMethod::Post, QStringLiteral("/auth/forgot-password"), noBearer(std::move(body)));
}

QCoro::Task<QString> TovakaApiClient::issueExchangeToken() {
    const Json reply = co_await send(HttpMethod::Post, QStringLiteral("/auth/exchange"), bearer());
    // The exchange token comes back to the caller without being stored.
    QString token = requireText(reply, "exchange_token", "issueExchangeToken");
    co_return token;
}

QCoro::Task<void> TovakaApiClient::deleteMyAccount(QString email, QString password) {
    Json body = object({{"email", toStd(normalizeEmail(email))}, {"password", toStd(password)}});
    // A DELETE that still carries a JSON body, repeating the credentials.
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
    // Manifest endpoints answer with a list of objects; an empty list is accepted.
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
    // pushItems is sent exactly as the caller built it; only the reply's shape is checked.
    Json reply = co_await send(HttpMethod::Post, QStringLiteral("/sync/boards"), bearer(std::move(pushItems)));
    requireObjectList(reply, "pushSyncBoards");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::fetchBuiltinManifest(QString languageCode) {
    // The language code goes into the query, encoded like any other value.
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
    // The media id also serves as the part's file name, with quote, backslash and line breaks
    // replaced; the part is labelled octet-stream whatever contentType says.
    request.file = ApiRequest::FilePart{dispositionValue(mediaId), "application/octet-stream", std::move(bytes)};
    // This bypasses send, so the status check and the error mapping through ApiTransport::errorFor
    // happen here.
    const ApiReply answer = co_await transport_.uploadWithBearer(request, limits().request);
    const Json decoded = decodeBody(answer.body);
    if (!ApiTransport::isSuccess(answer.status)) {
        throw ApiTransport::errorFor(answer.status, answer.reason, decoded);
    }
    requireObject(decoded, "uploadMedia");
    co_return decoded;
}

QCoro::Task<MediaDownload> TovakaApiClient::downloadMedia(QString mediaId) {
    ApiRequest request;
    request.verb = "GET";
    request.url = urlFor(QStringLiteral("/sync/media/") + segment(mediaId));
    // The body is raw media, not JSON, so it is never decoded, and no alive token is checked after
    // the await.
    const ApiReply reply = co_await transport_.performWithBearer(request, limits().request);
    if (!ApiTransport::isSuccess(reply.status)) {
        // An empty reason is passed as no message rather than as an empty one.
        throw ApiException(reply.status, reply.reason.isEmpty() ? std::nullopt : std::optional<QString>(reply.reason),
                           std::nullopt);
    }
    // A reply without a Content-Type is labelled application/octet-stream.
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
    // Any reply body is ignored; success is simply the absence of an exception.
    co_await send(HttpMethod::Delete, QStringLiteral("/remote-control/controllers/") + segment(controllerId), bearer());
}

QCoro::Task<Json> TovakaApiClient::listPatients() {
    Json reply = co_await send(HttpMethod::Get, QStringLiteral("/remote-control/patients"), bearer());
    requireObjectList(reply, "listPatients");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::fetchPatientManifest(QString recipientId) {
    // The recipient id passes through segment before it enters the path, so an empty, "." or ".."
    // id throws before sending.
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
    // Copying boards to a patient uses the longer timeout from the limits.
    Json reply = co_await send(HttpMethod::Post, path, bearer(std::move(body), limits().longRequest));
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
    // page goes as a JSON number, and the other fields as strings.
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
    // A reply without a translations list yields one empty slot per requested item, so callers can
    // still index by position; three items give three empty slots.
    if (!reply.is_object() || !reply.contains("translations") || !reply["translations"].is_array()) {
        std::vector<std::optional<QString>> none(static_cast<size_t>(items.size()));
        co_return none;
    }
    std::vector<std::optional<QString>> translations;
    // Each entry fills one slot by position; an entry that is not a string becomes an empty slot.
    for (const Json& entry : reply["translations"]) {
        translations.push_back(entry.is_string() ? std::optional<QString>(fromStd(entry.get<std::string>()))
                                                 : std::nullopt);
    }
    co_return translations;
}

QCoro::Task<void> TovakaApiClient::reportBug(QString bugType, std::optional<QString> description, Json info) {
    Json body = object({{"bug_type", toStd(bugType)}});
    // An absent description is left out of the body, not sent as null.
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
    // The image travels as base64 inside the JSON body, with the longer timeout.
    Json reply = co_await send(HttpMethod::Post, QStringLiteral("/ai/boards/import"),
                               bearer(std::move(body), limits().longRequest));
    requireObject(reply, "importBoard");
    co_return reply;
}

// ---------------------------------------------------------------------------------------------------------------
// Administration

QCoro::Task<Json> TovakaApiClient::adminListUsers(QString search, QString sort, QString order, int page,
                                                  bool includeInternal) {
    // The query is built by hand: q appears only when the search has text after trimming, and the
    // page size is fixed at 40.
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
    // The full collection is fetched without a body and with the longer timeout.
    Json reply = co_await send(HttpMethod::Get, path, bearer(std::nullopt, limits().longRequest));
    requireObjectList(reply, "adminFetchUserCollectionFull");
    co_return reply;
}

QCoro::Task<Json> TovakaApiClient::adminCopyBoardsToSelf(QStringList sourceBoardIds) {
    Json body = object({{"source_board_ids", textList(sourceBoardIds)}});
    Json reply = co_await send(HttpMethod::Post, QStringLiteral("/admin/boards/copy-to-self"),
                               bearer(std::move(body), limits().longRequest));
    requireObjectList(reply, "adminCopyBoardsToSelf");
    co_return reply;
}

NdjsonStream TovakaApiClient::postNdjsonStream(QString path, Json body) {
    // Streams skip every shape check here; path and body go to the transport unchanged.
    return transport_.postNdjsonStream(std::move(path), std::move(body));
}

}  // namespace tovaka
