#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "data/database/watched_query.h"
#include "domain/entities/user_settings.h"

namespace tovaka {

// A watched settings record. Each subscriber gets the current record at once (asynchronously) and again after
// every change; the subscription ends when the returned object is destroyed.
class WatchedSettings {
public:
    using OnValue = std::function<void(const UserSettings&)>;
    using OnError = std::function<void(std::exception_ptr)>;
    using Subscribe = std::function<std::unique_ptr<WatchSubscription>(OnValue, OnError)>;

    explicit WatchedSettings(Subscribe subscribe) : subscribe_(std::move(subscribe)) {}

    std::unique_ptr<WatchSubscription> subscribe(OnValue onValue, OnError onError = {}) const {
        return subscribe_(std::move(onValue), std::move(onError));
    }

private:
    Subscribe subscribe_;
};

// The one settings record of this database. Reads create it with defaults when it does not exist yet.
// Database errors reach the caller unchanged.
class UserSettingsRepository {
public:
    virtual ~UserSettingsRepository() = default;

    virtual QCoro::Task<UserSettings> getSettings() = 0;
    virtual WatchedSettings watchSettings() = 0;
    // Saves the whole record with updatedAt set to now: last writer wins.
    virtual QCoro::Task<> updateSettings(UserSettings settings) = 0;
};

}  // namespace tovaka
