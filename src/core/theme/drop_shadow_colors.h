#pragma once

#include <QColor>

#include "core/theme/app_palette.h"

// The shadows that widgets cast the same way in both themes: black, as opaque as the widget floats high.
namespace tovaka::drop_shadow_colors {

// Word tiles and folders resting on the board: the light palette's shadow.
inline constexpr QRgb raised = AppPalette::lightValues.shadow;
// Toasts over the screen (alpha 31).
inline constexpr QRgb toast = 0x1F000000;
// Buttons that float over the content, like the one that hides the on-screen keyboard (alpha 60).
inline constexpr QRgb floatingButton = 0x3C000000;

}  // namespace tovaka::drop_shadow_colors
