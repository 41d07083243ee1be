#pragma once

// Where the main window opens, in 96-DPI units; both programs turn it into device pixels for the screen it opens on.
struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

inline constexpr WindowPlacement kMainWindowPlacement{10, 10, 1280, 720};
inline constexpr const char* kMainWindowTitle = "tovaka";
inline constexpr unsigned kBaseDpi = 96;

// Multiplies every field by dpi / 96 and truncates toward zero, so 125 % puts the origin 12.5 at 12.
// A DPI of 0 (a screen that reports none) counts as 96.
WindowPlacement scaleWindowPlacement(const WindowPlacement& units, unsigned dpi);
