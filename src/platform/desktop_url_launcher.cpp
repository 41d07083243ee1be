/*
 * Opens links through an injectable function, by default QDesktopServices::openUrl, once isAllowed
 * admits the link, and logs refusals and failures by scheme only.
 */
#include "platform/desktop_url_launcher.h"

#include <QDesktopServices>
#include <QtDebug>

#include "core/util/log_categories.h"

namespace tovaka {

namespace {

// Links can carry one-time tokens, so only the scheme is ever logged.
QString schemeForLog(const QUrl& url) { return url.scheme().isEmpty() ? QStringLiteral("(none)") : url.scheme(); }

}  // namespace

DesktopUrlLauncher::DesktopUrlLauncher(OpenFunction open) : open_(std::move(open)) {
    // An empty function, including the default argument, is replaced here so open_ is always
    // callable.
    if (!open_) open_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QCoro::Task<bool> DesktopUrlLauncher::launch(QUrl url) {
    // A refused link never reaches the open function.
    if (!isAllowed(url)) {
        qCWarning(lcSystem).noquote() << "[UrlLauncher] refused a link with the scheme" << schemeForLog(url);
        co_return false;
    }
    const bool opened = open_(url);
    if (!opened)
        qCWarning(lcSystem).noquote() << "[UrlLauncher] the system could not open a link with the scheme"
                                      << url.scheme();
    co_return opened;
}

}  // namespace tovaka
