#pragma once

#include <windows.h>

inline constexpr const wchar_t* kPersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr const wchar_t* kAppsUseLightThemeValue = L"AppsUseLightTheme";

enum class TitleBarTheme { Unchanged, Light, Dark };

// The title bar's look from "AppsUseLightTheme" under `root`\`subKey`: dark for 0, light for any other number,
// unchanged when the value is missing or not a 32-bit number.
TitleBarTheme ReadTitleBarTheme(HKEY root, const wchar_t* subKey);

// Gives the window's title bar the user's app theme.
void ApplySystemTheme(HWND window);

// Whether a WM_SETTINGCHANGE reports a change of the app theme.
bool IsThemeSettingChange(LPARAM lparam);
