/*
 * Carries out the tile actions that leave the program, each as a coroutine that answers false
 * instead of throwing. Web addresses pass through normalizeWebUrl, and app links pass the platform
 * check and the launcher's allow-list; both then reach launch, which catches launcher exceptions
 * and logs a shortened address. The home screen is asked for over the native channel under the
 * method name goHome. Failures are written as unquoted warnings to the system log category, so
 * callers only see the boolean.
 */
#include "data/services/system_actions_service.h"

#include <QtDebug>
#include <exception>

#include "core/util/log_categories.h"
#include "data/services/native_channel.h"
#include "domain/services/url_normalization.h"
#include "platform/url_launcher.h"

namespace tovaka {

namespace {

// Longest address kept in a log line; a longer one is cut to this many characters and ends with
// three dots.
constexpr qsizetype kMaxLoggedActionLength = 120;

void actionConsoleLine(const QString& line) { qCWarning(lcSystem).noquote() << line; }

// Queries and fragments can carry tokens, and targets come from boards: log a short, single-line form.
QString loggable(const QUrl& url) {
    const QString text =
        url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
    QString out = text.left(kMaxLoggedActionLength);
    if (text.size() > kMaxLoggedActionLength) out += QStringLiteral("...");
    return out;
}

// Gives the refusal line something readable to show for a link that has no scheme.
QString schemeOf(const QUrl& url) { return url.scheme().isEmpty() ? QStringLiteral("(none)") : url.scheme(); }

}  // namespace

SystemActionsService::SystemActionsService(UrlLauncher& launcher, NativeChannel& channel, DevicePlatform platform)
    : launcher_(launcher), channel_(channel), platform_(platform) {}

QCoro::Task<bool> SystemActionsService::openUrl(QString text) {
    const std::optional<QUrl> url = normalizeWebUrl(text);
    // Text that normalizes to nothing is refused quietly, without a log line and without reaching
    // the launcher.
    if (!url) co_return false;
    co_return co_await launch(*url);
}

QCoro::Task<bool> SystemActionsService::openApp(QString text) {
    // The platform check runs first, so on a device without the action the text is never parsed or
    // logged.
    if (!isTileActionSupported(TileAction::openApp, platform_)) {
        actionConsoleLine(QStringLiteral("openApp refused: opening other apps is not supported on this device"));
        co_return false;
    }
    // StrictMode makes QUrl reject malformed text instead of guessing at it; an invalid or empty
    // link returns false without a log line.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty()) co_return false;
    if (!isAppLinkAllowed(url)) {
        actionConsoleLine(QStringLiteral("openApp refused a link with the scheme ") + schemeOf(url));
        co_return false;
    }
    co_return co_await launch(url);
}

QCoro::Task<bool> SystemActionsService::goToHomeScreen() {
    const QString method = QStringLiteral("goHome");
    try {
        // A reply that carries no value counts as false; an exception from the channel is logged
        // with the method name and also ends as false.
        const std::optional<bool> answer = co_await channel_.invokeBool(method);
        co_return answer.value_or(false);
    } catch (const std::exception& error) {
        actionConsoleLine(
            QStringLiteral("system_actions.%1 failed: %2").arg(method, QString::fromStdString(error.what())));
    }
    co_return false;
}

bool SystemActionsService::isAppLinkAllowed(const QUrl& url) { return UrlLauncher::isAllowed(url); }

// The URL is taken by value so it stays alive in the coroutine frame across the await and can
// still be logged in the catch.
QCoro::Task<bool> SystemActionsService::launch(QUrl url) {
    try {
        co_return co_await launcher_.launch(url);
    } catch (const std::exception& error) {
        actionConsoleLine(
            QStringLiteral("launchUrl(%1) failed: %2").arg(loggable(url), QString::fromStdString(error.what())));
    }
    co_return false;
}

}  // namespace tovaka
