#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "common/window_class_lifetime.h"

inline constexpr const wchar_t* kWindowClassName = L"RUNNER_WIN32_WINDOW";
inline constexpr int kAppIconResource = 101;

// The program's top-level window: registers the window class once per process, opens at the DPI of its monitor,
// keeps its title bar in the user's app theme and one content window over its client area.
class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    // `monitorDpi` answers the DPI of a monitor; by default the system's answer.
    explicit Win32Window(std::function<UINT(HMONITOR)> monitorDpi = {});
    virtual ~Win32Window();

    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window, hidden, with the origin and the outer size in 96-DPI units.
    bool Open(const std::wstring& title, const Point& origin, const Size& size);
    // Destroys the window and, when no window object is left, unregisters the class.
    void Teardown();
    void AttachContent(HWND content);
    RECT ClientArea() const;
    void SetExitOnClose(bool exit);
    // Shows the window in its normal state whatever the program was started with; true when it was visible.
    bool Reveal();

    HWND GetHandle() const { return windowHandle; }
    HWND GetContent() const { return contentWindow; }

    static LRESULT CALLBACK RouteWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    // The process-wide class bookkeeping, for tests.
    static const WindowClassLifetime& ClassLifetime();

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnCreate();
    virtual void OnTeardown();

private:
    void DestroyWindowAndClass();

    std::function<UINT(HMONITOR)> monitorDpi_;
    bool exitOnClose = false;
    HWND windowHandle = nullptr;
    HWND contentWindow = nullptr;
};
