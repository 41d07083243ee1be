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
    // The password that switches the home screen's developer mode on. Nothing ships: while it is empty,
    // developer mode cannot be switched on. Never logged.
    QString developerModePassword;

    // Environment variables TOVAKA_BACKEND_ORIGIN, TOVAKA_DASHBOARD_ORIGIN, TOVAKA_USER_GUIDE_ORIGIN,
    // TOVAKA_ANALYTICS_KEY, TOVAKA_ANALYTICS_HOST and TOVAKA_DEVELOPER_MODE_PASSWORD override the defaults; empty
    // ones are ignored. The password is taken exactly as given (a password may begin or end with a space).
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
