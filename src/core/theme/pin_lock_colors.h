#pragma once

#include <QColor>

// The lock-code dialogs lie over the screen they guard.
namespace tovaka::pin_lock_colors {

// Behind a lock-code dialog, over the screen (black at alpha 138).
inline constexpr QRgb dialogScrim = 0x8A000000;

}  // namespace tovaka::pin_lock_colors
