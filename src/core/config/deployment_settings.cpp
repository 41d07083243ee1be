#include "core/config/deployment_settings.h"

namespace tovaka {

namespace {

void overrideFrom(const char* name, QString& target) {
    const QString value = qEnvironmentVariable(name).trimmed();
    if (!value.isEmpty()) target = value;
}

}  // namespace

DeploymentSettings DeploymentSettings::fromEnvironment() {
    DeploymentSettings settings;
    overrideFrom("TOVAKA_BACKEND_ORIGIN", settings.backendOrigin);
    overrideFrom("TOVAKA_DASHBOARD_ORIGIN", settings.dashboardOrigin);
    overrideFrom("TOVAKA_USER_GUIDE_ORIGIN", settings.userGuideOrigin);
    overrideFrom("TOVAKA_ANALYTICS_KEY", settings.analyticsProjectKey);
    overrideFrom("TOVAKA_ANALYTICS_HOST", settings.analyticsHost);
    return settings;
}

}  // namespace tovaka
