#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace tovaka {

// A JSON object of event, person or super properties. Ordered JSON keeps booleans and integers as such.
using AnalyticsProperties = nlohmann::ordered_json;

struct AnalyticsConfig {
    QString projectKey;  // secret-ish: never logged
    QString host;        // e.g. "https://eu.i.posthog.com"

    // Session replay has no client for this toolkit, so these settings are kept but have no effect.
    bool sessionReplayEnabled = false;
    double sessionReplaySampleRate = 1.0;
    bool sessionReplayMaskAllTexts = true;
    bool sessionReplayMaskAllImages = true;
    int sessionReplayThrottleDelayMs = 1000;
};

// The product-analytics backend as AnalyticsService sees it. Calls never block and never report failures.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;

    // Returns false when the configuration cannot work; then the client sends nothing.
    virtual bool setup(const AnalyticsConfig& config) = 0;
    virtual void capture(const QString& event, const AnalyticsProperties& properties) = 0;
    virtual void identify(const QString& distinctId, const AnalyticsProperties& personProperties) = 0;
    // Forgets the identified user; later events go out under a new anonymous id.
    virtual void reset() = 0;
    // Properties merged into every later event.
    virtual void registerSuperProperties(const AnalyticsProperties& properties) = 0;
};

}  // namespace tovaka
