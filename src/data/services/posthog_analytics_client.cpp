/*
 * Turns each analytics call into one JSON event and posts it to the capture URL that setup derives
 * from the configured host. Nothing is sent until setup succeeds, nor once the network manager
 * behind the QPointer is gone. Each event carries the current distinct id, the super properties
 * overlaid with its own properties, and a UTC timestamp from the injected clock. identify and
 * reset replace the distinct id used by later events. Replies are only inspected so that failures
 * can be logged.
 */
#include "data/services/posthog_analytics_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

#include "data/services/debug_log_service.h"

namespace tovaka {

namespace {

constexpr int kTransferTimeoutMs = 15000;

QString randomDistinctId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

std::string stdString(const QString& text) { return text.toStdString(); }

}  // namespace

PostHogAnalyticsClient::PostHogAnalyticsClient(QNetworkAccessManager* network, DebugLogService* debugLog,
                                               std::function<Timestamp()> now, std::function<QString()> newDistinctId,
                                               QObject* parent)
    : QObject(parent),
      network_(network),
      debugLog_(debugLog),
      now_(std::move(now)),
      newDistinctId_(newDistinctId ? std::move(newDistinctId) : std::function<QString()>(&randomDistinctId)) {
    // The id is chosen at construction, so events sent before any identify already carry an
    // anonymous id; without a generator it is a random UUID without braces.
    distinctId_ = newDistinctId_();
}

bool PostHogAnalyticsClient::setup(const AnalyticsConfig& config) {
    // A failed setup also disables a client configured earlier, so the old key and URL stop being
    // used.
    configured_ = false;
    const QString key = config.projectKey.trimmed();
    const QUrl host(config.host.trimmed());
    if (key.isEmpty() || !host.isValid() || host.host().isEmpty() ||
        (host.scheme() != QLatin1String("https") && host.scheme() != QLatin1String("http"))) {
        return false;
    }
    QUrl url = host;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    url.setPath(path + QStringLiteral("/capture/"));
    url.setQuery(QString());
    url.setFragment(QString());

    projectKey_ = key;
    captureUrl_ = url;
    configured_ = true;
    return true;
}

void PostHogAnalyticsClient::capture(const QString& event, const AnalyticsProperties& properties) {
    send(event, properties);
}

void PostHogAnalyticsClient::identify(const QString& distinctId, const AnalyticsProperties& personProperties) {
    if (!configured_ || distinctId.isEmpty()) {
        return;
    }
    AnalyticsProperties properties = AnalyticsProperties::object();
    // The old id goes into the properties before it is replaced, so the $identify event, sent
    // under the new id, pairs the two.
    properties["$anon_distinct_id"] = stdString(distinctId_);
    // Person properties that are not an object become an empty $set.
    properties["$set"] = personProperties.is_object() ? personProperties : AnalyticsProperties::object();
    distinctId_ = distinctId;
    send(QStringLiteral("$identify"), properties);
}

void PostHogAnalyticsClient::reset() {
    // Super properties describe the device and build, not the user, so they stay.
    distinctId_ = newDistinctId_();
}

void PostHogAnalyticsClient::registerSuperProperties(const AnalyticsProperties& properties) {
    if (properties.is_object()) {
        // update is shallow: a top-level key registered again overwrites the earlier value.
        // Non-object input is ignored.
        superProperties_.update(properties);
    }
}

void PostHogAnalyticsClient::send(const QString& event, const AnalyticsProperties& properties) {
    if (!configured_ || !network_) {
        return;
    }
    AnalyticsProperties merged = superProperties_;
    if (properties.is_object()) {
        // Properties of the event override super properties with the same key, and $lib then
        // overrides both.
        merged.update(properties);
    }
    merged["$lib"] = "tovaka-qt";

    AnalyticsProperties body = AnalyticsProperties::object();
    body["api_key"] = stdString(projectKey_);
    body["event"] = stdString(event);
    body["distinct_id"] = stdString(distinctId_);
    body["properties"] = std::move(merged);
    // The timestamp is taken when the event is sent and converted to UTC.
    body["timestamp"] = now_().toUtc().toIso8601Std();

    QNetworkRequest request(captureUrl_);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply* reply = network_->post(request, QByteArray::fromStdString(body.dump()));

    // deleteLater only schedules deletion, so the reply is still valid inside the logging slot
    // connected below.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // The slot is bound to this client, so it does not run after the client is destroyed. A
    // non-2xx status is reported as, for example, "HTTP 404"; without a status, such as on a
    // connection failure or the timeout, the reply's error text is logged.
    connect(reply, &QNetworkReply::finished, this, [this, reply, event] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        QString problem;
        if (status.isValid() && (status.toInt() < 200 || status.toInt() >= 300)) {
            problem = QStringLiteral("HTTP %1").arg(status.toInt());
        } else if (reply->error() != QNetworkReply::NoError) {
            problem = reply->errorString();
        }
        if (!problem.isEmpty() && debugLog_) {
            debugLog_->log(QStringLiteral("[PostHog] Sending event %1 failed").arg(event),
                           {.error = problem, .level = QStringLiteral("warn")});
        }
    });
}

}  // namespace tovaka
