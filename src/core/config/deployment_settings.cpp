#include "core/config/deployment_settings.h"

#include <QUrl>

namespace tovaka {

namespace {

void overrideFrom(const char* name, QString& target) {
    const QString value = qEnvironmentVariable(name).trimmed();
    if (!value.isEmpty()) target = value;
}

bool isPlainHttp(const QUrl& url) { return url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0; }

}  // namespace

bool DeploymentSettings::isLoopbackHost(const QString& host) {
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") ||
           host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

std::optional<QString> DeploymentSettings::backendOriginProblem() const {
    const QUrl origin(backendOrigin.trimmed());
    if (!isPlainHttp(origin) || isLoopbackHost(origin.host())) return std::nullopt;
    return QStringLiteral(
               "the backend origin %1 uses plain http, which only the loopback address (127.0.0.1, ::1, "
               "localhost) may use; give an https origin")
        .arg(backendOrigin.trimmed());
}

std::optional<QString> DeploymentSettings::analyticsHostProblem() const {
    if (!isPlainHttp(QUrl(analyticsHost.trimmed()))) return std::nullopt;
    return QStringLiteral("the analytics host %1 uses plain http; analytics is sent only over https and stays off")
        .arg(analyticsHost.trimmed());
}

DeploymentSettings DeploymentSettings::fromEnvironment() {
    DeploymentSettings settings;
    overrideFrom("TOVAKA_BACKEND_ORIGIN", settings.backendOrigin);
    overrideFrom("TOVAKA_DASHBOARD_ORIGIN", settings.dashboardOrigin);
    overrideFrom("TOVAKA_USER_GUIDE_ORIGIN", settings.userGuideOrigin);
    overrideFrom("TOVAKA_ANALYTICS_KEY", settings.analyticsProjectKey);
    overrideFrom("TOVAKA_ANALYTICS_HOST", settings.analyticsHost);
    // Read untrimmed: only an unset or empty variable leaves the password empty.
    const QString password = qEnvironmentVariable("TOVAKA_DEVELOPER_MODE_PASSWORD");
    if (!password.isEmpty()) settings.developerModePassword = password;
    return settings;
}

}  // namespace tovaka
