/*
 * Fetches pictures over HTTP(S) in coroutines, keeps decoded ones in a cost-bounded cache and
 * merges concurrent loads of one address. load looks in the cache, then joins a pending load for
 * the same fully encoded URL, and otherwise starts fetch. fetch registers a PendingImageLoad, runs
 * the request under a timeout, caches a decoded picture and emits finished to every joiner. The
 * cache and the pending table live in a Shared block held by shared_ptr, so a fetch that outlives
 * the loader still has somewhere to write.
 */
#include "data/services/authenticated_image_loader.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tovaka {

namespace {

int defaultPort(const QString& scheme) {
    if (scheme == QLatin1String("https")) return 443;
    if (scheme == QLatin1String("http")) return 80;
    return -1;
}

// Only valid http or https URLs with a host pass; a relative or hostless URL gives false.
bool isWebUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace

AuthenticatedImageLoader::AuthenticatedImageLoader(QNetworkAccessManager* network, QString backendOrigin,
                                                   std::function<QString()> accessToken, QObject* parent)
    : AuthenticatedImageLoader(network, std::move(backendOrigin), std::move(accessToken), Limits{}, parent) {}

AuthenticatedImageLoader::AuthenticatedImageLoader(QNetworkAccessManager* network, QString backendOrigin,
                                                   std::function<QString()> accessToken, Limits limits, QObject* parent)
    : QObject(parent),
      network_(network),
      origin_(QUrl(backendOrigin.trimmed())),
      accessToken_(std::move(accessToken)),
      limits_(limits),
      shared_(std::make_shared<Shared>()) {
    // Cache cost is counted in KiB, so the byte budget is divided by 1024 and never goes below 1;
    // the default 8 MiB gives 8192.
    shared_->cache.setMaxCost(int(qMax<qsizetype>(1, limits_.cacheBytes / 1024)));
}

AuthenticatedImageLoader::~AuthenticatedImageLoader() = default;

bool AuthenticatedImageLoader::isSameOrigin(const QUrl& url, const QUrl& origin) {
    if (!isWebUrl(url) || !isWebUrl(origin)) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != origin.scheme().toLower()) return false;
    if (url.host().compare(origin.host(), Qt::CaseInsensitive) != 0) return false;
    // QUrl::port returns the given default when no port is written, so an explicit default port
    // matches an omitted one.
    return url.port(defaultPort(scheme)) == origin.port(defaultPort(scheme));
}

QImage AuthenticatedImageLoader::cached(const QUrl& url) const {
    // Keyed with the same fully encoded form as load and fetch, so both find the same entry.
    const QImage* image = shared_->cache.object(url.toString(QUrl::FullyEncoded));
    return image ? *image : QImage();
}

void AuthenticatedImageLoader::clearCache() { shared_->cache.clear(); }

QCoro::Task<QImage> AuthenticatedImageLoader::load(QUrl url) {
    if (!isWebUrl(url)) co_return QImage();
    const QString key = url.toString(QUrl::FullyEncoded);
    if (const QImage* image = shared_->cache.object(key)) co_return QImage(*image);
    if (std::shared_ptr<PendingImageLoad> pending = shared_->pending.value(key)) {
        auto joined = join(pending);
        co_return co_await joined;
    }
    QString token;
    // The token is asked for on each load and only for the backend origin, so every request
    // carries the token current at that moment.
    if (accessToken_ && isSameOrigin(url, origin_)) token = accessToken_();
    auto fetched = fetch(network_, shared_, url, token, limits_.request);
    co_return co_await fetched;
}

QCoro::Task<QImage> AuthenticatedImageLoader::join(std::shared_ptr<PendingImageLoad> pending) {
    auto finished = qCoro(pending.get(), &PendingImageLoad::finished);
    const QImage image = co_await finished;
    co_return image;
}

QCoro::Task<QImage> AuthenticatedImageLoader::fetch(QPointer<QNetworkAccessManager> network,
                                                    std::shared_ptr<Shared> shared, QUrl url, QString token,
                                                    std::chrono::milliseconds limit) {
    if (network.isNull()) co_return QImage();
    const QString key = url.toString(QUrl::FullyEncoded);
    auto pending = std::make_shared<PendingImageLoad>();
    // Registering before the first suspension lets a load that starts while this one waits join it
    // instead of sending a second request.
    shared->pending.insert(key, pending);

    QNetworkRequest request(url);
    if (!token.isEmpty()) {
        // The header must not follow a redirect to another host.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(network->get(request),
                                                                   [](QNetworkReply* r) { r->deleteLater(); });
    // The reply is the timer's context, so the timer cannot fire after the reply is gone; on
    // expiry the abort ends the reply with an error, which gives a null image.
    QTimer::singleShot(limit, reply.get(), [r = reply.get()] { r->abort(); });
    co_await reply.get();

    QImage image;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A network error, an abort or any status other than 200 leaves the image null; a body that
    // fails to decode is not cached, so a later load tries again.
    if (reply->error() == QNetworkReply::NoError && status == 200) {
        image = QImage::fromData(reply->readAll());
        if (!image.isNull()) {
            const int cost = int(qMax<qsizetype>(1, image.sizeInBytes() / 1024));
            shared->cache.insert(key, new QImage(image), cost);
        }
    }
    // Removed before emitting, so a load that starts after this point reads the cache or fetches
    // anew rather than waiting on a signal already sent.
    shared->pending.remove(key);
    // Joiners hold the pending object until they resume.
    emit pending->finished(image);
    co_return image;
}

}  // namespace tovaka
