#pragma once

#include <QRgb>

// The AI edit chat that floats over the board editor.
namespace tovaka::ai_chat_colors {

// The layer that dims the editor behind the chat.
inline constexpr QRgb scrim = 0x66000000;
// Alpha (of 255) of the accent tint that fills the user's bubbles and the "Accepted" label.
inline constexpr int accentTintAlpha = 36;
// Alpha of the grey tint of "Declined" and of the status notes.
inline constexpr int greyTintAlpha = 28;

}  // namespace tovaka::ai_chat_colors
