#pragma once

// Free of Qt, so the host program's tests on Windows can check it too.
#ifdef _WIN32
#include <optional>

namespace tovaka {

// Whether the user turned Windows' animations off (the client-area animation setting behind "Show animations in
// Windows" and "Animation effects"); nothing when the system does not answer.
std::optional<bool> windowsAnimationsTurnedOff();

}  // namespace tovaka
#endif
