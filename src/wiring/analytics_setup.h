#pragma once

namespace tovaka {

class AnalyticsClient;
class AnalyticsReadyFlag;
struct DeploymentSettings;

// Sets the analytics client up from the deployment and, when that works, lets the facade send. Analytics is
// optional: without a configured project, or with a host that is refused (one warning line says why), nothing
// is ever sent and the program works as usual. Returns whether analytics is on.
bool setUpAnalytics(AnalyticsClient& client, AnalyticsReadyFlag& ready, const DeploymentSettings& deployment);

}  // namespace tovaka
