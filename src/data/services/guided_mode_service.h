#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "core/util/alive_flag.h"
#include "domain/services/tile_action_support.h"

namespace tovaka {

class NativeChannel;

enum class GuidedModeSupport { unsupported, androidPinning, iosGuidedAccess };

// Screen pinning on Android, Guided Access on iOS; nothing elsewhere.
GuidedModeSupport guidedModeSupportFor(DevicePlatform platform);

// The platform's guided mode, which locks the device to this program. Every call answers false where it is not
// supported (every desktop) and when native code fails or has no handler. Built once by the composition root.
class GuidedModeService {
public:
    static QString channelName() { return QStringLiteral("com.tovaka/guided_mode"); }

    // The channel must outlive the service; it is the one named channelName().
    explicit GuidedModeService(NativeChannel& channel,
                               GuidedModeSupport support = guidedModeSupportFor(runningPlatform()));

    GuidedModeSupport support() const { return support_; }
    // The last answer of isActive, cleared by a successful stop; false at first.
    bool active() const { return active_; }

    QCoro::Task<bool> isAvailable();
    QCoro::Task<bool> isActive();
    QCoro::Task<bool> start();
    QCoro::Task<bool> stop();
    QCoro::Task<bool> openSettings();

private:
    struct ChannelAnswer {
        bool failed = false;        // native code reported an error or has no handler
        std::optional<bool> value;  // nothing when native code answered with none
    };
    // Errors other than a failure reach the caller.
    QCoro::Task<ChannelAnswer> call(QString method);

    NativeChannel& channel_;
    GuidedModeSupport support_;
    bool active_ = false;
    AliveFlag alive_;
};

}  // namespace tovaka
