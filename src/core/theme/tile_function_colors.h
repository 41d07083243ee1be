#pragma once

#include <QColor>

// The tile editor's pickers and its problem report lie over the editor.
namespace tovaka::tile_function_colors {

// Behind a picker or the report card, over the editor (black at alpha 138, as the lock-code dialogs).
inline constexpr QRgb dialogScrim = 0x8A000000;
// The tint of a marked row or card: the accent colour at this alpha (about 15 %).
inline constexpr int markedTintAlpha = 38;

}  // namespace tovaka::tile_function_colors
