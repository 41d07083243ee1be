#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/util/alive_flag.h"
#include "data/services/api_exception.h"

class QNetworkAccessManager;

namespace tovaka {

// The access token the client sends. Filled by AuthService; the client itself writes it after a sign-in.
struct TokenStore {
    std::optional<QString> accessToken;  // nothing while signed out
};

// Time limits of the client. Only tests change them.
struct ApiClientLimits {
    std::chrono::milliseconds request{15000};      // a whole JSON call; reply headers of uploads and streams
    std::chrono::milliseconds login{20000};        // the sign-in call
    std::chrono::milliseconds longRequest{90000};  // copies, board import, the full collection
    // Between two lines of a streamed reply. AI generation can think for a while before its next event.
    std::chrono::milliseconds streamIdle{90000};
};

enum class HttpMethod { Get, Post, Put, Delete };

// One request as it goes out.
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

// A complete reply that carried an HTTP status.
struct ApiReply {
    int status = 0;
    QString reason;
    QByteArray body;
    QByteArray contentType;
};

// A POST whose reply arrives as text lines (one JSON object per line from the AI endpoints).
// Nothing is sent until the first next(). Dropping the stream, or cancel(), abandons the reply; a next()
// that is waiting then ends with no line. Only one next() may wait at a time. Reading is linear in the size of
// the reply, holds at most one line (of at most reply_limits::kMaxLineBytes) and a bounded read-ahead, and goes
// back to the event loop every few hundred lines even when they are all there already.
class NdjsonStream {
public:
    NdjsonStream(NdjsonStream&&) noexcept = default;
    NdjsonStream& operator=(NdjsonStream&&) noexcept;
    ~NdjsonStream();

    // The next non-empty line, without its line end; nothing when the reply ended or the stream was cancelled.
    // Throws ApiException for an error status, OfflineException for transport failures and when the idle
    // limit passes without a line, ReplyFormatException for text that is not UTF-8, ReplyLimitException (a
    // ReplyFormatException) for a line longer than a line may be. After a failure the stream is over.
    QCoro::Task<std::optional<QString>> next();
    void cancel();

    struct State;

private:
    friend class ApiTransport;
    explicit NdjsonStream(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};

// The HTTP side of the backend's JSON API under "<origin>/api": builds and sends the requests, adds the JSON and
// bearer headers, limits the time of each call, refreshes the token once when a bearer call is answered 401 and
// repeats it once, and turns transport failures into OfflineException and error replies into ApiException.
// Goes with the program's services (a sign-out or a change of account rebuilds them): a call that is still on the
// wire then ends with OfflineException and touches the transport no more. Never logs a token.
class ApiTransport {
public:
    using Json = nlohmann::ordered_json;
    using RefreshFunction = std::function<QCoro::Task<bool>()>;

    struct SendOptions {
        bool authed = true;
        std::optional<Json> body = std::nullopt;  // sent with POST, PUT and DELETE
        bool skipRefresh = false;
        std::optional<std::chrono::milliseconds> timeout = std::nullopt;  // the client's request limit when none
    };

    // `origin` like "https://backend.example"; a trailing slash is ignored.
    ApiTransport(QNetworkAccessManager* network, QString origin, ApiClientLimits limits = {});
    ApiTransport(const ApiTransport&) = delete;
    ApiTransport& operator=(const ApiTransport&) = delete;

    QString origin() const { return origin_; }
    QString apiBase() const;  // "<origin>/api"
    TokenStore& tokenStore() { return tokens_; }
    const TokenStore& tokenStore() const { return tokens_; }
    const ApiClientLimits& limits() const { return limits_; }

    // Set once by AuthService; none means no call is ever refreshed.
    void setRefreshFunction(RefreshFunction refresh) { refresh_ = std::move(refresh); }
    // Runs the refresh function unless one is already running (then false at once, without waiting).
    QCoro::Task<bool> tryRefresh();
    bool isRefreshing() const { return refreshing_; }

    // Percent-encodes a text as one URL path segment or query value (everything but A-Z a-z 0-9 - . _ ~).
    static QString encodeComponent(const QString& text);
    // The address of `path` below the API base; `path` must already be percent-encoded.
    QUrl urlFor(const QString& path) const;

    // One JSON call to `path` (with its query, already encoded) below the API base. Gives the decoded reply:
    // null for an empty body, the text itself for a body that is not JSON.
    QCoro::Task<Json> send(HttpMethod method, QString path, SendOptions options);
    NdjsonStream postNdjsonStream(QString path, Json body);

    // Sends one request as it is built and waits for the complete reply, whatever its status; throws
    // OfflineException on transport failures. Neither adds headers nor refreshes.
    QCoro::Task<ApiReply> perform(ApiRequest request, std::chrono::milliseconds limit);
    // The request with the bearer header alone (its body brings its own type, or it has none); answered 401, the
    // token is refreshed and the request repeated once.
    QCoro::Task<ApiReply> performWithBearer(ApiRequest request, std::chrono::milliseconds limit);
    // Like performWithBearer for a multipart upload, but a 401 is seen in the reply's headers: the upload is then
    // abandoned before it is repeated. `limit` applies to the headers and again to the rest of the reply.
    QCoro::Task<ApiReply> uploadWithBearer(ApiRequest request, std::chrono::milliseconds limit);

    static bool isSuccess(int status);
    // The ApiException of a reply outside 200-299, from its decoded body.
    static ApiException errorFor(int status, const QString& reason, const Json& decoded);

private:
    friend struct NdjsonStream::State;

    QList<QPair<QByteArray, QByteArray>> headers(bool authed) const;

    QPointer<QNetworkAccessManager> network_;
    TokenStore tokens_;
    RefreshFunction refresh_;
    bool refreshing_ = false;
    QString origin_;
    ApiClientLimits limits_;
    AliveFlag alive_;
};

}  // namespace tovaka
