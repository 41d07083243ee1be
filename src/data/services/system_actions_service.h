#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include "domain/services/tile_action_support.h"

namespace tovaka {

class NativeChannel;
class UrlLauncher;

// Runs the tile actions that leave the program: a web address, another app, the device's home screen.
// Every failure answers false; callers show their own message. Built once by the composition root.
class SystemActionsService {
public:
    static QString channelName() { return QStringLiteral("com.tovaka/system_actions"); }

    // Both must outlive the service; `channel` is the one named channelName().
    SystemActionsService(UrlLauncher& launcher, NativeChannel& channel, DevicePlatform platform = runningPlatform());

    // Opens what normalizeWebUrl makes of the text; false when it makes nothing or the browser cannot open it.
    QCoro::Task<bool> openUrl(QString text);
    // Opens the text as a link to another app. A tile's target may come from another account's board, so only
    // links on the allow-list (isAppLinkAllowed) are opened, and only where the platform supports the action.
    QCoro::Task<bool> openApp(QString text);
    QCoro::Task<bool> goToHomeScreen();

    // The links openApp may open: those the URL launcher accepts (http and https with a host, mailto, tel).
    // Never file:, javascript:, data: or an app's own scheme.
    static bool isAppLinkAllowed(const QUrl& url);

private:
    QCoro::Task<bool> launch(QUrl url);

    UrlLauncher& launcher_;
    NativeChannel& channel_;
    DevicePlatform platform_;
};

}  // namespace tovaka
