#pragma once

#include <QList>

#include "platform/url_launcher.h"

namespace tovaka {

// Applies the real allow-list and records what would have been opened.
class FakeUrlLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl& url) const override { return isAllowed(url); }

    QCoro::Task<bool> launch(QUrl url) override {
        if (!isAllowed(url)) {
            refusedUrls.append(url);
            co_return false;
        }
        launchedUrls.append(url);
        co_return openSucceeds;
    }

    bool openSucceeds = true;
    QList<QUrl> launchedUrls;
    QList<QUrl> refusedUrls;
};

}  // namespace tovaka
