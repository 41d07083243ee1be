#pragma once

#include <functional>

#include "platform/url_launcher.h"

namespace tovaka {

class DesktopUrlLauncher : public UrlLauncher {
public:
    using OpenFunction = std::function<bool(const QUrl&)>;

    // Without a function the link goes to QDesktopServices::openUrl.
    explicit DesktopUrlLauncher(OpenFunction open = {});

    bool canLaunch(const QUrl& url) const override { return isAllowed(url); }
    QCoro::Task<bool> launch(QUrl url) override;

private:
    OpenFunction open_;
};

}  // namespace tovaka
