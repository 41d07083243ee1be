/*
 * Asks Windows whether client-area animations are on; a failed query gives no answer rather than a
 * guess.
 */
#include "platform/windows_animation_setting.h"

#ifdef _WIN32
#include <windows.h>

namespace tovaka {

std::optional<bool> windowsAnimationsTurnedOff() {
    BOOL enabled = TRUE;
    if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &enabled, 0)) return std::nullopt;
    return enabled == FALSE;
}

}  // namespace tovaka
#endif
