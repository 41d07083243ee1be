#pragma once

namespace tovaka {

// A running subscription to a watched value: no callback arrives once it is destroyed.
class WatchSubscription {
public:
    WatchSubscription() = default;
    virtual ~WatchSubscription() = default;

    WatchSubscription(const WatchSubscription&) = delete;
    WatchSubscription& operator=(const WatchSubscription&) = delete;

    // The last value delivered is the source's as of every change announced so far: nothing is being fetched
    // again. A source that cannot tell says no, and its readers go to the source.
    virtual bool isCurrent() const { return false; }
};

}  // namespace tovaka
