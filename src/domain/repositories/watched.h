#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "domain/repositories/watch_subscription.h"

namespace tovaka {

// A value that can be watched. Each subscriber gets the current value at once (asynchronously), then every
// value that differs from the one before; an error goes to onError and the watch goes on, and the value after an
// error comes even when it equals the one before the error. Callbacks run on the UI thread. The subscription ends
// when the returned object is destroyed.
template <typename T>
class Watched {
public:
    using Value = T;
    using OnValue = std::function<void(const T&)>;
    using OnError = std::function<void(std::exception_ptr)>;
    using Subscribe = std::function<std::unique_ptr<WatchSubscription>(OnValue, OnError)>;

    explicit Watched(Subscribe subscribe) : subscribe_(std::move(subscribe)) {}

    std::unique_ptr<WatchSubscription> subscribe(OnValue onValue, OnError onError = {}) const {
        return subscribe_(std::move(onValue), std::move(onError));
    }

private:
    Subscribe subscribe_;
};

}  // namespace tovaka
