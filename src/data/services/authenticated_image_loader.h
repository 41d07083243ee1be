#pragma once

#include <QCache>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace tovaka {

// Completes once with the loaded picture (null on failure); shared by every load of one address.
class PendingImageLoad : public QObject {
    Q_OBJECT
signals:
    void finished(const QImage& image);
};

// Loads pictures over HTTP for image views, with the session's bearer token only for the backend's own
// origin, so a token never reaches another host. Keeps recent pictures in memory; concurrent loads of one
// address share one request. Built once by the composition root; the network manager must outlive it.
class AuthenticatedImageLoader : public QObject {
    Q_OBJECT
public:
    struct Limits {
        std::chrono::milliseconds request{15000};  // the whole request
        qsizetype cacheBytes = 8 * 1024 * 1024;
    };

    // backendOrigin like "https://backend.example"; accessToken answers the token or an empty text.
    AuthenticatedImageLoader(QNetworkAccessManager* network, QString backendOrigin,
                             std::function<QString()> accessToken, QObject* parent = nullptr);
    AuthenticatedImageLoader(QNetworkAccessManager* network, QString backendOrigin,
                             std::function<QString()> accessToken, Limits limits, QObject* parent = nullptr);
    ~AuthenticatedImageLoader() override;

    // The picture at `url` (http or https), or a null image when it cannot be fetched or decoded. Never throws.
    QCoro::Task<QImage> load(QUrl url);

    // Same scheme, host and port (default ports filled in).
    static bool isSameOrigin(const QUrl& url, const QUrl& origin);

    // A cached picture, or a null image.
    QImage cached(const QUrl& url) const;
    void clearCache();

private:
    // Outlives the loader while a request still runs.
    struct Shared {
        QHash<QString, std::shared_ptr<PendingImageLoad>> pending;  // by address
        QCache<QString, QImage> cache;                              // cost in KiB
    };

    static QCoro::Task<QImage> fetch(QPointer<QNetworkAccessManager> network, std::shared_ptr<Shared> shared, QUrl url,
                                     QString token, std::chrono::milliseconds limit);
    static QCoro::Task<QImage> join(std::shared_ptr<PendingImageLoad> pending);

    QPointer<QNetworkAccessManager> network_;
    QUrl origin_;
    std::function<QString()> accessToken_;
    Limits limits_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace tovaka
