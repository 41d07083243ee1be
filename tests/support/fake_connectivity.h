/*
 * A connectivity that tests switch by hand; it starts online and emits onlineChanged only when
 * setOnline actually changes the state.
 */
#pragma once

#include "platform/connectivity.h"

namespace tovaka {

class FakeConnectivity : public Connectivity {
    Q_OBJECT
public:
    using Connectivity::Connectivity;

    bool isOnline() const override { return online_; }

    void setOnline(bool online) {
        if (online_ == online) return;
        online_ = online;
        emit onlineChanged(online);
    }

private:
    bool online_ = true;
};

}  // namespace tovaka
