/*
 * Holds the image pack availability. It starts from the service's cached answer and replaces that
 * answer whenever a sync finishes.
 */
#include "data/providers/image_pack_availability_state.h"

#include <QPointer>

#include "data/services/image_pack_service.h"

namespace tovaka {

ImagePackAvailabilityState::ImagePackAvailabilityState(ImagePackService& service, QObject* parent)
    : QObject(parent), service_(service), value_(service.cached()) {}

QCoro::Task<void> ImagePackAvailabilityState::refresh() {
    const QPointer<ImagePackAvailabilityState> self(this);
    // A count rather than a flag: overlapping refreshes keep isRefreshing true until the last of
    // them ends or fails.
    ++refreshing_;
    try {
        auto sync = service_.sync();
        ImagePackAvailability next = co_await sync;
        if (!self) co_return;
        --refreshing_;
        value_ = std::move(next);
        emit changed();
    } catch (...) {
        if (!self) co_return;
        --refreshing_;
        throw;
    }
}

}  // namespace tovaka
