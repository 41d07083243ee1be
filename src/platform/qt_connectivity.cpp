/*
 * Tracks whether the device has any network through Qt's network information backend, and emits
 * onlineChanged only on a real change. The constructor loads a backend that supports reachability
 * and reads the current value. It then follows reachability changes. Where no such backend loads,
 * it never connects and never emits.
 */
#include "platform/qt_connectivity.h"

#include <QNetworkInformation>
#include <QtDebug>

#include "core/util/log_categories.h"

namespace tovaka {

namespace {

// Only a device without any network is offline. A local network may still reach a local backend.
bool isOnlineFor(QNetworkInformation::Reachability reachability) {
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

}  // namespace

QtConnectivity::QtConnectivity(QObject* parent) : Connectivity(parent) {
    // Uses an instance already loaded if there is one; otherwise it tries the default backend,
    // then any backend offering reachability, stopping at the first that loads.
    const bool loaded = QNetworkInformation::instance() != nullptr || QNetworkInformation::loadDefaultBackend() ||
                        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!loaded || info == nullptr || !info->supports(QNetworkInformation::Feature::Reachability)) {
        qCInfo(lcSystem).noquote() << "[Connectivity] no network information backend; treating the device as online";
        return;
    }
    online_ = isOnlineFor(info->reachability());
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) { update(isOnlineFor(reachability)); });
}

void QtConnectivity::update(bool online) {
    // Repeated reports of the same state are dropped, so listeners see only transitions.
    if (online_ == online) return;
    online_ = online;
    emit onlineChanged(online);
}

}  // namespace tovaka
