#pragma once

#include "platform/connectivity.h"

namespace tovaka {

// Follows the system's network information. Without a usable backend the device counts as online:
// the program copes with failed requests anyway, and refusing to try would be worse.
class QtConnectivity : public Connectivity {
    Q_OBJECT
public:
    explicit QtConnectivity(QObject* parent = nullptr);

    bool isOnline() const override { return online_; }

private:
    void update(bool online);

    bool online_ = true;
};

}  // namespace tovaka
