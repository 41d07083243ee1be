#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

#include "core/util/timestamp.h"

namespace tovaka {

class AuthService;
class Clock;

// Starts a full sync whenever the program comes back to the foreground with a session, at most once every 30 s.
// Only its own starts count for the 30 s.
class AppLifecycleSyncHost : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMinimumIntervalUs = 30'000'000;

    // `syncAll` may be empty while there is no sync yet. The others must outlive the host.
    AppLifecycleSyncHost(AuthService& auth, const Clock& clock, std::function<QCoro::Task<void>()> syncAll,
                         QObject* parent = nullptr);

    // Listens to the application's state from now on.
    void watchApplication();

    // True when this change started a sync.
    bool onApplicationStateChanged(Qt::ApplicationState state);

    const std::optional<Timestamp>& lastStart() const { return lastStart_; }

private:
    AuthService& auth_;
    const Clock& clock_;
    std::function<QCoro::Task<void>()> syncAll_;
    std::optional<Timestamp> lastStart_;
};

}  // namespace tovaka
