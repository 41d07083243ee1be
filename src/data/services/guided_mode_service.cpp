/*
 * Maps the device platform to a kind of guided mode and answers guided-mode questions over a
 * native channel. Every native request goes through call, which logs a platform failure or a
 * missing handler and turns it into a failed answer. Each public method first decides from
 * support_ whether to ask at all, then reads the boolean answer with its own default. isActive and
 * stop update the cached active_ flag only while the service still lives, checked with an alive
 * token after the await.
 */
#include "data/services/guided_mode_service.h"

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/services/native_channel.h"

namespace tovaka {

GuidedModeSupport guidedModeSupportFor(DevicePlatform platform) {
    switch (platform) {
        case DevicePlatform::android:
            return GuidedModeSupport::androidPinning;
        case DevicePlatform::iOS:
            return GuidedModeSupport::iosGuidedAccess;
        default:
            return GuidedModeSupport::unsupported;
    }
}

GuidedModeService::GuidedModeService(NativeChannel& channel, GuidedModeSupport support)
    : channel_(channel), support_(support) {}

QCoro::Task<GuidedModeService::ChannelAnswer> GuidedModeService::call(QString method) {
    try {
        co_return ChannelAnswer{.value = co_await channel_.invokeBool(method)};
    } catch (const PlatformChannelException& e) {
        // The caller shows the failure; the log keeps the reason.
        qCWarning(lcSystem).noquote() << "[GuidedMode]" << method << "failed:" << describeError(e);
    } catch (const MissingChannelHandlerException& e) {
        qCWarning(lcSystem).noquote() << "[GuidedMode]" << method << "unsupported:" << describeError(e);
    }
    co_return ChannelAnswer{.failed = true, .value = std::nullopt};
}

QCoro::Task<bool> GuidedModeService::isAvailable() {
    switch (support_) {
        case GuidedModeSupport::unsupported:
            co_return false;
        case GuidedModeSupport::androidPinning:
            co_return true;
        case GuidedModeSupport::iosGuidedAccess: {
            // Guided Access exists on every iOS device; only a clear "no" from native code says otherwise.
            const ChannelAnswer answer = co_await call(QStringLiteral("isSupported"));
            // E.g. a missing handler gives failed = true, so the answer is true; an empty value
            // also counts as true.
            co_return answer.failed || answer.value.value_or(true);
        }
    }
    // Reached only for a value outside the enum's three cases.
    co_return false;
}

QCoro::Task<bool> GuidedModeService::isActive() {
    if (support_ == GuidedModeSupport::unsupported) co_return false;
    const AliveFlag::Token alive = alive_.token();
    const ChannelAnswer answer = co_await call(QStringLiteral("isActive"));
    // A failure returns false but leaves the cached active_ as it was.
    if (answer.failed || !*alive) co_return false;
    active_ = answer.value.value_or(false);
    co_return active_;
}

QCoro::Task<bool> GuidedModeService::start() {
    // Guided Access can only be turned on by the user, from the device's own shortcut.
    if (support_ != GuidedModeSupport::androidPinning) co_return false;
    const ChannelAnswer answer = co_await call(QStringLiteral("start"));
    // An empty answer counts as not started. start never sets active_; only isActive does.
    co_return !answer.failed && answer.value.value_or(false);
}

QCoro::Task<bool> GuidedModeService::stop() {
    if (support_ != GuidedModeSupport::androidPinning) co_return false;
    const AliveFlag::Token alive = alive_.token();
    const ChannelAnswer answer = co_await call(QStringLiteral("stop"));
    const bool stopped = !answer.failed && answer.value.value_or(false);
    // Only a confirmed stop clears the cache; a failed or empty answer leaves it unchanged.
    if (stopped && *alive) active_ = false;
    co_return stopped;
}

QCoro::Task<bool> GuidedModeService::openSettings() {
    // Unlike start and stop, this also asks native code on iOS.
    if (support_ == GuidedModeSupport::unsupported) co_return false;
    const ChannelAnswer answer = co_await call(QStringLiteral("openSettings"));
    co_return !answer.failed && answer.value.value_or(false);
}

}  // namespace tovaka
