#pragma once

#include <QLatin1String>

// Colours that boards and tiles keep as text in their rows ("#RRGGBB"). They are data, not theme: a row written
// with one of them keeps it whatever the palette does later, and exports, templates and the database default must
// keep writing the same text, so never change these values. The theme's colours live in core/theme, which this
// layer cannot see.
namespace tovaka::stored_colors {

// A board's background unless it is given one: the light palette's screen background, as text.
inline constexpr QLatin1String boardBackground("#FAF8F5");
// The keyboard board's space bar.
inline constexpr QLatin1String keyboardSpaceBar("#FFFFFF");

}  // namespace tovaka::stored_colors
