#pragma once

namespace tovaka {

// A running subscription to a watched value: no callback arrives once it is destroyed.
class WatchSubscription {
public:
    WatchSubscription() = default;
    virtual ~WatchSubscription() = default;

    WatchSubscription(const WatchSubscription&) = delete;
    WatchSubscription& operator=(const WatchSubscription&) = delete;
};

}  // namespace tovaka
