#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>

namespace tovaka {

// Opens links in the system's browser, mail or phone program.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;

    // Only http, https, mailto and tel links are opened; anything else is refused.
    virtual bool canLaunch(const QUrl& url) const = 0;
    virtual QCoro::Task<bool> launch(QUrl url) = 0;

    // The scheme allow-list shared by every implementation.
    static bool isAllowed(const QUrl& url);
};

}  // namespace tovaka
