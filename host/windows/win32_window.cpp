/*
 * Keeps one top-level window per object and routes its messages to virtual handlers. Open
 * registers the shared class when the process-wide bookkeeping asks for it, creates the window
 * hidden at a size scaled for its monitor's DPI, then calls OnCreate for subclasses.
 * RouteWindowMessage links each system window to its object through the user-data slot during
 * WM_NCCREATE and passes later messages to HandleMessage. Teardown runs the subclass hook,
 * destroys the window and unregisters the class when the bookkeeping says it is due.
 */
#include "win32_window.h"

#include "common/window_placement.h"
#include "monitor_dpi.h"
#include "proc_address.h"
#include "system_theme.h"

namespace {
// Touched only from the thread of the message loop.
WindowClassLifetime classLifetime;

void EnableNonClientScaling(HWND window) {
    // Present since the Windows 10 Anniversary Update; older systems go without.
    using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);
    // Searched in the system folder only; the reference taken here is released right after the one
    // call.
    HMODULE user32 = LoadLibraryExA("User32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!user32) return;
    if (const auto enable = LookUpFunction<EnableNonClientDpiScalingFunction>(user32, "EnableNonClientDpiScaling")) {
        enable(window);
    }
    FreeLibrary(user32);
}

void RegisterWindowClass() {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = Win32Window::RouteWindowMessage;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kAppIconResource));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // No background brush, so the system does not erase the client area before painting.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kWindowClassName;
    // A failed registration is tried again at the next Open; this one's window creation fails and says so.
    if (RegisterClassW(&windowClass)) classLifetime.registered();
}
}  // namespace

// An empty function falls back to the system's MonitorDpi, so Open never calls an empty one.
Win32Window::Win32Window(std::function<UINT(HMONITOR)> monitorDpi)
    : monitorDpi_(monitorDpi ? std::move(monitorDpi) : std::function<UINT(HMONITOR)>(MonitorDpi)) {
    classLifetime.windowConstructed();
}

Win32Window::~Win32Window() {
    // Counted out before Teardown, so Teardown's check for a due unregistration already leaves
    // this object out.
    classLifetime.windowDestroying();
    Teardown();
}

const WindowClassLifetime& Win32Window::ClassLifetime() { return classLifetime; }

bool Win32Window::Open(const std::wstring& title, const Point& origin, const Size& size) {
    // Any earlier window of this object goes first, so an object owns at most one window.
    Teardown();
    if (classLifetime.registrationNeeded()) RegisterWindowClass();

    const HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
    const WindowPlacement pixels =
        scaleWindowPlacement({origin.x, origin.y, size.width, size.height}, monitorDpi_(monitor));
    // `this` rides as the creation parameter and reaches RouteWindowMessage in WM_NCCREATE before
    // CreateWindowExW returns. Without WS_VISIBLE the window stays hidden until Reveal.
    const HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, pixels.x, pixels.y,
                                        pixels.width, pixels.height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window) return false;
    ApplySystemTheme(window);
    // When OnCreate fails the window still exists; the next Open or the destructor tears it down.
    return OnCreate();
}

LRESULT CALLBACK Win32Window::RouteWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        // EnableNonClientDpiScaling only has effect while WM_NCCREATE is being handled.
        EnableNonClientScaling(window);
        if (self) self->windowHandle = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object and get
    // the default handling.
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return self->HandleMessage(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_DESTROY:
            // Cleared first, so Teardown does not call DestroyWindow on a window that is already
            // being destroyed.
            windowHandle = nullptr;
            Teardown();
            if (exitOnClose) PostQuitMessage(0);
            return 0;
        case WM_DPICHANGED: {
            // Adopting the system's suggested rectangle keeps the window's apparent size on a
            // monitor of another DPI.
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SIZE: {
            const RECT area = ClientArea();
            if (contentWindow) {
                MoveWindow(contentWindow, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
            }
            return 0;
        }
        case WM_ACTIVATE:
            // Focus goes on to the content so keyboard input reaches the view.
            if (contentWindow) SetFocus(contentWindow);
            return 0;
        case WM_DWMCOLORIZATIONCOLORCHANGED:
            ApplySystemTheme(window);
            return 0;
        case WM_SETTINGCHANGE:
            // Switching between light and dark apps arrives here, not always as a colourisation change.
            if (IsThemeSettingChange(lparam)) ApplySystemTheme(window);
            break;
    }
    // The window the message is for: after WM_DESTROY the handle field is cleared but the default handling of the
    // last messages still has to run.
    return DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Window::OnCreate() { return true; }

void Win32Window::OnTeardown() {}

void Win32Window::Teardown() {
    OnTeardown();
    if (windowHandle) {
        DestroyWindow(windowHandle);
        windowHandle = nullptr;
    }
    if (classLifetime.unregistrationDue()) {
        UnregisterClassW(kWindowClassName, nullptr);
        classLifetime.unregistered();
    }
}

void Win32Window::AttachContent(HWND content) {
    contentWindow = content;
    // A window moved under a parent must be a child window to be clipped, positioned and focused as one.
    const LONG_PTR style = GetWindowLongPtrW(content, GWL_STYLE);
    if (!(style & WS_CHILD)) SetWindowLongPtrW(content, GWL_STYLE, (style & ~WS_POPUP) | WS_CHILD);
    SetParent(content, windowHandle);
    const RECT area = ClientArea();
    MoveWindow(content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    SetFocus(content);
}

RECT Win32Window::ClientArea() const {
    RECT area{};
    // With no window the handle is null, the call fails and the zeroed rectangle comes back.
    GetClientRect(windowHandle, &area);
    return area;
}

void Win32Window::SetExitOnClose(bool exit) { exitOnClose = exit; }

bool Win32Window::Reveal() { return ShowWindow(windowHandle, SW_SHOWNORMAL); }
