#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include "domain/models/image_pack_availability.h"

namespace tovaka {

class ImagePackService;

// Which image packs the backend enables: the cached answer first, then what a refresh brings.
class ImagePackAvailabilityState : public QObject {
    Q_OBJECT
public:
    explicit ImagePackAvailabilityState(ImagePackService& service, QObject* parent = nullptr);

    const ImagePackAvailability& value() const { return value_; }
    bool isRefreshing() const { return refreshing_ > 0; }

    // Keeps the old value until the new one is there; a failed sync leaves it unchanged and fails.
    QCoro::Task<void> refresh();

signals:
    void changed();

private:
    ImagePackService& service_;
    ImagePackAvailability value_;
    int refreshing_ = 0;
};

}  // namespace tovaka
