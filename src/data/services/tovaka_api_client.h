#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "data/services/api_exception.h"

class QNetworkAccessManager;

namespace tovaka {

class TovakaApiClient;

namespace detail {
struct ApiRequest;
struct ApiReply;
}  // namespace detail

// The access token the client sends. Filled by AuthService; the client itself writes it after a sign-in.
struct TokenStore {
    std::optional<QString> accessToken;  // nothing while signed out
};

struct MediaDownload {
    QByteArray bytes;
    QString contentType;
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

// A POST whose reply arrives as text lines (one JSON object per line from the AI endpoints).
// Nothing is sent until the first next(). Dropping the stream, or cancel(), abandons the reply; a next()
// that is waiting then ends with no line. Only one next() may wait at a time.
class NdjsonStream {
public:
    NdjsonStream(NdjsonStream&&) noexcept = default;
    NdjsonStream& operator=(NdjsonStream&&) noexcept;
    ~NdjsonStream();

    // The next non-empty line, without its line end; nothing when the reply ended or the stream was cancelled.
    // Throws ApiException for an error status, OfflineException for transport failures and when the idle
    // limit passes without a line, ReplyFormatException for text that is not UTF-8. After a failure the
    // stream is over.
    QCoro::Task<std::optional<QString>> next();
    void cancel();

    struct State;

private:
    friend class TovakaApiClient;
    explicit NdjsonStream(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};

// The one client of the backend's JSON API under "<origin>/api". Adds the JSON and bearer headers, limits the
// time of each call, refreshes the token once when a bearer call is answered 401 and repeats it once, and
// turns transport failures into OfflineException and error replies into ApiException.
// Lives as long as the program; the network manager must outlive it. Never logs a token.
class TovakaApiClient {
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
    TovakaApiClient(QNetworkAccessManager* network, QString origin, ApiClientLimits limits = {});
    TovakaApiClient(const TovakaApiClient&) = delete;
    TovakaApiClient& operator=(const TovakaApiClient&) = delete;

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

    // Trimmed and lower-cased, as every e-mail typed by the user is sent.
    static QString normalizeEmail(const QString& email);
    // Percent-encodes a text as one URL path segment or query value (everything but A-Z a-z 0-9 - . _ ~).
    static QString encodeComponent(const QString& text);

    // One JSON call to `path` (with its query, already encoded) below the API base. Gives the decoded reply:
    // null for an empty body, the text itself for a body that is not JSON.
    QCoro::Task<Json> send(HttpMethod method, QString path, SendOptions options);

    // Account and session.
    QCoro::Task<QString> login(QString email, QString password);  // also stores the token
    QCoro::Task<Json> me();
    QCoro::Task<QString> refreshToken();  // the new token; not stored here
    QCoro::Task<void> registerAccount(QString email, QString password);
    QCoro::Task<void> forgotPassword(QString email);
    QCoro::Task<QString> issueExchangeToken();
    QCoro::Task<void> deleteMyAccount(QString email, QString password);

    // Configuration, version, broadcast (no bearer).
    QCoro::Task<Json> fetchAppConfig();
    QCoro::Task<Json> getBroadcast();
    QCoro::Task<Json> checkAppVersion(QString platform, QString version);

    // Board sync.
    QCoro::Task<Json> fetchSyncManifest();
    QCoro::Task<Json> fetchSyncBoard(QString boardId);
    QCoro::Task<Json> pushSyncBoards(Json pushItems);
    QCoro::Task<Json> fetchBuiltinManifest(QString languageCode);
    QCoro::Task<Json> fetchBuiltinBoard(QString boardId);
    QCoro::Task<Json> uploadMedia(QByteArray bytes, QString contentType, QString mediaId,
                                  std::optional<QString> ownerUserId);
    QCoro::Task<MediaDownload> downloadMedia(QString mediaId);

    // Remote control: controllers and patients.
    QCoro::Task<Json> listControllers();
    QCoro::Task<Json> addController(QString email);
    QCoro::Task<void> removeController(QString controllerId);
    QCoro::Task<Json> listPatients();
    QCoro::Task<Json> fetchPatientManifest(QString recipientId);
    QCoro::Task<Json> fetchPatientBoard(QString recipientId, QString boardId);
    QCoro::Task<Json> pushPatientBoards(QString recipientId, Json pushItems);
    QCoro::Task<Json> copyBoardsToPatient(QString recipientId, QStringList sourceBoardIds);

    // Pictures, translation, reports.
    QCoro::Task<Json> fetchPacks();
    QCoro::Task<Json> searchImages(QString query, QString imageType, int page, QString sourceLanguage);
    QCoro::Task<Json> saveWebImage(QString imageId);
    // One entry per translated item; nothing where the backend gave no text.
    QCoro::Task<std::vector<std::optional<QString>>> translate(QStringList items, QString sourceLanguage,
                                                               QString targetLanguage);
    QCoro::Task<void> reportBug(QString bugType, std::optional<QString> description, Json info);
    // A nikud of nothing clears the override.
    QCoro::Task<void> adminSetWordNikud(QString wordHebrew, QString wordCategory, std::optional<QString> nikud);

    // AI.
    QCoro::Task<Json> importBoard(QString imageBase64, QString imageMediaType);
    NdjsonStream postNdjsonStream(QString path, Json body);

    // Administration.
    QCoro::Task<Json> adminListUsers(QString search, QString sort, QString order, int page, bool includeInternal);
    QCoro::Task<Json> adminFetchUserBoards(QString userId);
    QCoro::Task<Json> adminFetchUserBoard(QString userId, QString boardId);
    QCoro::Task<Json> adminFetchUserCollectionFull(QString userId);
    QCoro::Task<Json> adminCopyBoardsToSelf(QStringList sourceBoardIds);

    // The address of `path` below the API base; `path` must already be percent-encoded.
    QUrl urlFor(const QString& path) const;

private:
    friend struct NdjsonStream::State;

    // Sends one request and waits for the complete reply; throws OfflineException on transport failures.
    QCoro::Task<detail::ApiReply> perform(detail::ApiRequest request, std::chrono::milliseconds limit);
    QList<QPair<QByteArray, QByteArray>> headers(bool authed) const;

    QPointer<QNetworkAccessManager> network_;
    TokenStore tokens_;
    RefreshFunction refresh_;
    bool refreshing_ = false;
    QString origin_;
    ApiClientLimits limits_;
};

}  // namespace tovaka
