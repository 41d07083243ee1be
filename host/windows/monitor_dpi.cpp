#include "monitor_dpi.h"

#include "proc_address.h"

UINT MonitorDpi(HMONITOR monitor) {
    // Looked up at run time: the call came with Windows 8.1 and lives in a library the program need not load.
    using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    constexpr int kEffectiveDpi = 0;
    if (HMODULE shcore = LoadLibraryExW(L"Shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        const auto getDpiForMonitor = LookUpFunction<GetDpiForMonitorFunction>(shcore, "GetDpiForMonitor");
        UINT dpiX = 0;
        UINT dpiY = 0;
        const bool found = getDpiForMonitor && SUCCEEDED(getDpiForMonitor(monitor, kEffectiveDpi, &dpiX, &dpiY));
        FreeLibrary(shcore);
        if (found && dpiX > 0) return dpiX;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}
