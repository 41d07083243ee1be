#pragma once

#include <QRgb>

namespace tovaka::multi_add_colors {

// The overflow step's status when everything fits (the error colour stands for the other case).
constexpr QRgb fits = 0xFF66BB6A;
// The light tint behind the status and behind a tile marked for deletion.
constexpr int statusTintAlpha = 30;
constexpr int markedTintAlpha = 28;

}  // namespace tovaka::multi_add_colors
