#pragma once

#include "domain/entities/enums.h"

namespace tovaka {

enum class DevicePlatform { android, iOS, windows, linuxDesktop, macOS };

// The platform this build runs on.
DevicePlatform runningPlatform();

// Whether a tile action works on a platform: the camera and other apps only on Android and iOS, the device's
// home screen only on Android, none of them on the web; every other action everywhere.
bool isTileActionSupported(TileAction action, DevicePlatform platform = runningPlatform(), bool isWeb = false);

}  // namespace tovaka
