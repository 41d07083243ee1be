#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "data/services/api_exception.h"
#include "data/services/api_transport.h"

class QNetworkAccessManager;

namespace tovaka {

struct MediaDownload {
    QByteArray bytes;
    QString contentType;
};

// The one client of the backend's JSON API under "<origin>/api": one call per endpoint, each checking the shape
// of its reply. The HTTP side (headers, time limits, the token refresh, the mapping of failures) is ApiTransport's.
// Lives as long as the program; the network manager must outlive it. Never logs a token.
class TovakaApiClient {
public:
    using Json = ApiTransport::Json;
    using RefreshFunction = ApiTransport::RefreshFunction;
    using SendOptions = ApiTransport::SendOptions;

    // `origin` like "https://backend.example"; a trailing slash is ignored.
    TovakaApiClient(QNetworkAccessManager* network, QString origin, ApiClientLimits limits = {});
    TovakaApiClient(const TovakaApiClient&) = delete;
    TovakaApiClient& operator=(const TovakaApiClient&) = delete;

    QString origin() const { return transport_.origin(); }
    QString apiBase() const { return transport_.apiBase(); }  // "<origin>/api"
    TokenStore& tokenStore() { return transport_.tokenStore(); }
    const TokenStore& tokenStore() const { return transport_.tokenStore(); }
    const ApiClientLimits& limits() const { return transport_.limits(); }

    // Set once by AuthService; none means no call is ever refreshed.
    void setRefreshFunction(RefreshFunction refresh) { transport_.setRefreshFunction(std::move(refresh)); }
    // Runs the refresh function unless one is already running (then false at once, without waiting).
    QCoro::Task<bool> tryRefresh() { return transport_.tryRefresh(); }
    bool isRefreshing() const { return transport_.isRefreshing(); }

    // Trimmed and lower-cased, as every e-mail typed by the user is sent.
    static QString normalizeEmail(const QString& email);
    // Percent-encodes a text as one URL path segment or query value (everything but A-Z a-z 0-9 - . _ ~).
    static QString encodeComponent(const QString& text) { return ApiTransport::encodeComponent(text); }

    // One JSON call to `path` (with its query, already encoded) below the API base. Gives the decoded reply:
    // null for an empty body, the text itself for a body that is not JSON.
    QCoro::Task<Json> send(HttpMethod method, QString path, SendOptions options) {
        return transport_.send(method, std::move(path), std::move(options));
    }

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
    QUrl urlFor(const QString& path) const { return transport_.urlFor(path); }

private:
    ApiTransport transport_;
    AliveFlag alive_;
};

}  // namespace tovaka
