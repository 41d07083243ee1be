#pragma once

#include <QObject>
#include <optional>

#include "data/services/app_config_service.h"

namespace tovaka {

// What the background checks of the start-up learnt from the backend: the version status and the broadcast
// message. Empty until (and unless) the checks answer. Also whether the optional-update banner was dismissed,
// which holds for this run only: nothing stores it, so the banner comes back at the next start.
class AppStatusState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<AppVersionStatus>& versionStatus() const { return versionStatus_; }
    const std::optional<BroadcastMessage>& broadcast() const { return broadcast_; }

    void setVersionStatus(std::optional<AppVersionStatus> status) {
        versionStatus_ = std::move(status);
        emit versionStatusChanged();
    }
    void setBroadcast(std::optional<BroadcastMessage> message) {
        broadcast_ = std::move(message);
        emit broadcastChanged();
    }

    bool appUpdateBannerDismissed() const { return appUpdateBannerDismissed_; }
    void dismissAppUpdateBanner() {
        if (appUpdateBannerDismissed_) return;
        appUpdateBannerDismissed_ = true;
        emit appUpdateBannerDismissedChanged();
    }

signals:
    void versionStatusChanged();
    void broadcastChanged();
    void appUpdateBannerDismissedChanged();

private:
    std::optional<AppVersionStatus> versionStatus_;
    std::optional<BroadcastMessage> broadcast_;
    bool appUpdateBannerDismissed_ = false;
};

}  // namespace tovaka
