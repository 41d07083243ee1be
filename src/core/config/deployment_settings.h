#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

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

    // Why the backend may not be reached at backendOrigin, or nothing. Its calls carry the session's token, so
    // plain http is refused except to the loopback address (127.0.0.1, ::1, localhost), where the local stand-in
    // answers.
    std::optional<QString> backendOriginProblem() const;
    // Why analytics may not be sent to analyticsHost, or nothing. Events carry the user's e-mail address and
    // name, so plain http is refused, the loopback address included.
    std::optional<QString> analyticsHostProblem() const;

    static bool isLoopbackHost(const QString& host);
};

}  // namespace tovaka
