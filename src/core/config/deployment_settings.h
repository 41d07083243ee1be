#pragma once

#include <QString>
#include <QtGlobal>

namespace tovaka {

// Where the maker's services live. Deployment settings, not user data: read once at start (environment over
// the preferences file over these defaults) and handed to whoever builds addresses.
struct DeploymentSettings {
    // The backend; its JSON API lies under "<backendOrigin>/api".
    QString backendOrigin = QStringLiteral("https://api.tovaka.app");
    // The web dashboard, with the legal pages "/privacy" and "/terms".
    QString dashboardOrigin = QStringLiteral("https://app.tovaka.app");
    // The user-guide site.
    QString userGuideOrigin = QStringLiteral("https://docs.tovaka.app");
    // Product analytics; nothing is sent while either is empty.
    QString analyticsProjectKey;
    QString analyticsHost;

    // Environment variables TOVAKA_BACKEND_ORIGIN, TOVAKA_DASHBOARD_ORIGIN, TOVAKA_USER_GUIDE_ORIGIN,
    // TOVAKA_ANALYTICS_KEY and TOVAKA_ANALYTICS_HOST override the defaults; empty ones are ignored.
    static DeploymentSettings fromEnvironment();
};

}  // namespace tovaka
