/*
 * Maps the compile-time target to a DevicePlatform and, for each tile action, says whether that
 * platform and a web build can carry it out; actions not named in the switch pass everywhere.
 */
#include "domain/services/tile_action_support.h"

#include <QtGlobal>

namespace tovaka {

DevicePlatform runningPlatform() {
#if defined(Q_OS_ANDROID)
    return DevicePlatform::android;
#elif defined(Q_OS_IOS)
    return DevicePlatform::iOS;
#elif defined(Q_OS_WIN)
    return DevicePlatform::windows;
#elif defined(Q_OS_MACOS)
    return DevicePlatform::macOS;
#else
    // Any target not matched above, including other Unix systems, counts as Linux desktop.
    return DevicePlatform::linuxDesktop;
#endif
}

bool isTileActionSupported(TileAction action, DevicePlatform platform, bool isWeb) {
    switch (action) {
        case TileAction::openCamera:
        case TileAction::openApp:
            return !isWeb && (platform == DevicePlatform::android || platform == DevicePlatform::iOS);
        case TileAction::goToHomeScreen:
            return !isWeb && platform == DevicePlatform::android;
        default:
            return true;
    }
}

}  // namespace tovaka
