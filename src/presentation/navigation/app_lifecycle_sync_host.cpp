/*
 * Turns application state changes into detached full syncs. watchApplication forwards each change
 * to onApplicationStateChanged. That method keeps only activations that have a session, spaces its
 * own starts by kMinimumIntervalUs on the injected clock, and hands the sync to runDetached.
 */
#include "presentation/navigation/app_lifecycle_sync_host.h"

#include <QGuiApplication>

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/services/auth_service.h"
#include "platform/clock.h"

namespace tovaka {

namespace {

// Takes a factory rather than a task, so a throw while creating the task is caught as well.
QCoro::Task<void> runDetached(std::function<QCoro::Task<void>()> operation) {
    try {
        auto task = operation();
        co_await task;
    } catch (...) {
        // The sync reports its own failures; this only keeps them out of the event loop.
        qCDebug(lcSync).noquote() << "[Sync] Lifecycle sync ended with:" << describeError(std::current_exception());
    }
}

}  // namespace

AppLifecycleSyncHost::AppLifecycleSyncHost(AuthService& auth, const Clock& clock,
                                           std::function<QCoro::Task<void>()> syncAll, QObject* parent)
    : QObject(parent), auth_(auth), clock_(clock), syncAll_(std::move(syncAll)) {}

void AppLifecycleSyncHost::watchApplication() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { onApplicationStateChanged(state); });
    }
}

bool AppLifecycleSyncHost::onApplicationStateChanged(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) return false;
    if (!auth_.session()) return false;
    const Timestamp now = clock_.now();
    // With a start at 100 s, an activation at 125 s gives 25,000,000 µs, under the limit, so no
    // sync starts; at 130 s the difference equals the limit and a sync starts.
    if (lastStart_ && now.microsecondsSinceEpoch() - lastStart_->microsecondsSinceEpoch() < kMinimumIntervalUs) {
        return false;
    }
    // Stamped before the empty-sync check, so an activation without a sync still counts as a start
    // for the interval.
    lastStart_ = now;
    if (!syncAll_) return true;
    // Nothing to catch here: runDetached keeps whatever the sync throws to itself.
    runDetached(syncAll_);
    return true;
}

}  // namespace tovaka
