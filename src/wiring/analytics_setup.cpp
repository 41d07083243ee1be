/*
 * Turns analytics on at startup. If the deployment refuses the host, setup stops with one warning.
 * Otherwise the client gets the project key and host with session replay off, and the ready flag
 * is marked only after the client accepts that config.
 */
#include "wiring/analytics_setup.h"

#include <exception>
#include <stdexcept>

#include "core/config/deployment_settings.h"
#include "core/util/log_categories.h"
#include "data/services/analytics_client.h"
#include "data/services/analytics_service.h"

namespace tovaka {

bool setUpAnalytics(AnalyticsClient& client, AnalyticsReadyFlag& ready, const DeploymentSettings& deployment) {
    // A refused host is checked before any client call, so the client is never set up with it.
    if (const std::optional<QString> problem = deployment.analyticsHostProblem()) {
        qCWarning(lcAnalytics).noquote() << "[PostHog] Setup refused:" << *problem;
        return false;
    }
    try {
        AnalyticsConfig config;
        config.projectKey = deployment.analyticsProjectKey;
        config.host = deployment.analyticsHost;
        // No client here records screens: replay stays off whatever the defaults say.
        config.sessionReplayEnabled = false;
        config.sessionReplayThrottleDelayMs = 1000;
        // A `false` from `setup` is turned into an exception, so both failures take the same path:
        // one info line, a `false` return and an unmarked ready flag.
        if (!client.setup(config)) throw std::runtime_error("no analytics project configured");
        ready.markReady();
        qCInfo(lcAnalytics).noquote() << "[PostHog] Setup OK; session replay off";
        return true;
    } catch (const std::exception& e) {
        qCInfo(lcAnalytics).noquote() << "[PostHog] Setup failed (ad blocker?):" << e.what();
        return false;
    }
}

}  // namespace tovaka
