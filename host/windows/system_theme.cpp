/*
 * Reads the user's app-theme setting from the registry and sets the title bar's dark-mode
 * attribute to match. Theme changes are recognised from the setting-change broadcast.
 */
#include "system_theme.h"

#include <dwmapi.h>

#include <cwchar>

namespace {
// Older SDK headers lack the name; the number is the documented attribute.
constexpr DWORD kUseImmersiveDarkMode = 20;
}  // namespace

TitleBarTheme ReadTitleBarTheme(HKEY root, const wchar_t* subKey) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(root, subKey, kAppsUseLightThemeValue, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS) {
        return TitleBarTheme::Unchanged;
    }
    return value == 0 ? TitleBarTheme::Dark : TitleBarTheme::Light;
}

void ApplySystemTheme(HWND window) {
    const TitleBarTheme theme = ReadTitleBarTheme(HKEY_CURRENT_USER, kPersonalizeKey);
    if (theme == TitleBarTheme::Unchanged) return;
    const BOOL dark = theme == TitleBarTheme::Dark;
    DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof dark);
}

bool IsThemeSettingChange(LPARAM lparam) {
    const auto* area = reinterpret_cast<const wchar_t*>(lparam);
    // The broadcast's lparam points to the name of the changed area or is null; only the
    // colour-set area counts.
    return area && std::wcscmp(area, L"ImmersiveColorSet") == 0;
}
