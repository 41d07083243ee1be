#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

#include "core/util/timestamp.h"
#include "data/services/analytics_client.h"

class QNetworkAccessManager;

namespace tovaka {

class DebugLogService;

// Sends events to a PostHog project through its capture endpoint, one request per event, fire and forget.
// Failures go to the debug log as warnings and are never retried.
class PostHogAnalyticsClient : public QObject, public AnalyticsClient {
    Q_OBJECT
public:
    PostHogAnalyticsClient(QNetworkAccessManager* network, DebugLogService* debugLog,
                           std::function<Timestamp()> now = &Timestamp::systemNow,
                           std::function<QString()> newDistinctId = {}, QObject* parent = nullptr);

    bool setup(const AnalyticsConfig& config) override;
    void capture(const QString& event, const AnalyticsProperties& properties) override;
    void identify(const QString& distinctId, const AnalyticsProperties& personProperties) override;
    void reset() override;
    void registerSuperProperties(const AnalyticsProperties& properties) override;

    QString distinctId() const { return distinctId_; }

private:
    void send(const QString& event, const AnalyticsProperties& properties);

    QPointer<QNetworkAccessManager> network_;
    DebugLogService* debugLog_;
    std::function<Timestamp()> now_;
    std::function<QString()> newDistinctId_;

    bool configured_ = false;
    QString projectKey_;
    QUrl captureUrl_;
    QString distinctId_;
    AnalyticsProperties superProperties_ = AnalyticsProperties::object();
};

}  // namespace tovaka
