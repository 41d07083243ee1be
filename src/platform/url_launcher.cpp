/*
 * Holds the scheme check behind each launcher's canLaunch.
 */
#include "platform/url_launcher.h"

namespace tovaka {

bool UrlLauncher::isAllowed(const QUrl& url) {
    if (!url.isValid() || url.isRelative()) return false;
    const QString scheme = url.scheme().toLower();
    // Web links must name a host, and mailto and tel links need a target, so a bare "mailto:" is
    // refused.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel")) return !url.path().isEmpty();
    return false;
}

}  // namespace tovaka
