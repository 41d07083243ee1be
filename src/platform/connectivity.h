#pragma once

#include <QObject>

namespace tovaka {

// Whether the device believes it can reach a network. A hint only: callers still handle failed requests.
class Connectivity : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Connectivity() override = default;

    virtual bool isOnline() const = 0;

signals:
    void onlineChanged(bool online);
};

}  // namespace tovaka
