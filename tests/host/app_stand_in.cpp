// A stand-in for the application library with the same C interface, for testing the host programs: it writes what
// it receives to the file named by TOVAKA_STAND_IN_RECORD, one line per call, and behaves as these ask:
//   TOVAKA_STAND_IN_FAIL      "create", "show" or "view": that call fails
//   TOVAKA_STAND_IN_DPI       the DPI that tovaka_app_screen_dpi answers (default 96)
//   TOVAKA_STAND_IN_RUN_EXIT  what tovaka_app_run returns (default 0)
//   TOVAKA_STAND_IN_LOAD      (Windows) a library that tovaka_app_create loads by name, as a runtime loads its
//                             plug-ins' dependencies; it records the folder it came from, or "none"
//   TOVAKA_STAND_IN_CLOSE     (Windows) "request": at the first frame the application asks the host to close, as
//                             the exit dialog does, instead of closing the host's window itself
// On Windows the view is a plain child window; at its first frame it tells the host, notes whether the host's
// window is visible, and closes that window.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app_api.h"

#ifdef _WIN32
#include <windows.h>
#endif

struct TovakaApp {
    int unused;
};

namespace {
TovakaApp theApp;

const char* setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void record(const std::string& line) {
    const char* path = std::getenv("TOVAKA_STAND_IN_RECORD");
    if (!path || !*path) return;
    if (FILE* file = std::fopen(path, "ab")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

// Exact bytes, so an empty argument and one that is not UTF-8 stay visible.
std::string hex(const char* text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char* p = text; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out.empty() ? "-" : out;
}

bool failing(const char* step) { return std::strcmp(setting("TOVAKA_STAND_IN_FAIL"), step) == 0; }

#ifdef _WIN32
HWND parentWindow = nullptr;
HWND viewWindow = nullptr;
void (*frameCallback)(void*) = nullptr;
void* frameContext = nullptr;
void (*closeCallback)(void*) = nullptr;
void* closeContext = nullptr;

void CALLBACK drawFirstFrame(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    record(std::string("visible_before_frame ") + (IsWindowVisible(parentWindow) ? "yes" : "no"));
    if (frameCallback) frameCallback(frameContext);
    record(std::string("visible_after_frame ") + (IsWindowVisible(parentWindow) ? "yes" : "no"));
    if (std::strcmp(setting("TOVAKA_STAND_IN_CLOSE"), "request") != 0) {
        PostMessageW(parentWindow, WM_CLOSE, 0, 0);
    } else if (closeCallback) {
        record("close_request handled");
        closeCallback(closeContext);
    } else {
        // What the real library can do alone: close its view, which leaves the host's window empty.
        record("close_request unhandled");
        ShowWindow(viewWindow, SW_HIDE);
    }
}

std::string folderOf(HMODULE module) {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    std::string folder(path, length);
    const size_t separator = folder.find_last_of("\\/");
    return separator == std::string::npos ? folder : folder.substr(0, separator);
}
#endif
}  // namespace

extern "C" {

int tovaka_app_api_version(void) { return TOVAKA_APP_API_VERSION; }

TovakaApp* tovaka_app_create(const char* data_dir, int argc, const char* const* argv) {
    record(std::string("data_dir ") + data_dir);
    for (int i = 0; i < argc; ++i) record("arg " + hex(argv[i]));
#ifdef _WIN32
    if (*setting("TOVAKA_STAND_IN_LOAD")) {
        const HMODULE module = LoadLibraryA(setting("TOVAKA_STAND_IN_LOAD"));
        record("load " + (module ? folderOf(module) : std::string("none")));
    }
#endif
    return failing("create") ? nullptr : &theApp;
}

int tovaka_app_register_service(TovakaApp*, const char* name) {
    record(std::string("service ") + name);
    return 0;
}

int tovaka_app_show(TovakaApp*, const char* title, int x, int y, int width, int height) {
    record(std::string("show ") + title + " " + std::to_string(x) + " " + std::to_string(y) + " " +
           std::to_string(width) + " " + std::to_string(height));
    return failing("show") ? -1 : 0;
}

int tovaka_app_run(TovakaApp*) {
    record("run");
    return std::atoi(setting("TOVAKA_STAND_IN_RUN_EXIT"));
}

void tovaka_app_destroy(TovakaApp*) { record("destroy"); }

int tovaka_app_screen_dpi(TovakaApp*, int x, int y) {
    record("screen_dpi " + std::to_string(x) + " " + std::to_string(y));
    const int dpi = std::atoi(setting("TOVAKA_STAND_IN_DPI"));
    return dpi > 0 ? dpi : 96;
}

int tovaka_app_show_pixels(TovakaApp*, const char* title, int x, int y, int width, int height) {
    record(std::string("show_pixels ") + title + " " + std::to_string(x) + " " + std::to_string(y) + " " +
           std::to_string(width) + " " + std::to_string(height));
    return failing("show") ? -1 : 0;
}

int tovaka_app_create_view(TovakaApp*, uintptr_t parent, int width, int height) {
    record("create_view " + std::to_string(width) + " " + std::to_string(height));
    if (failing("view")) return -1;
#ifdef _WIN32
    parentWindow = reinterpret_cast<HWND>(parent);
    viewWindow = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, width, height, parentWindow, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    return viewWindow ? 0 : -1;
#else
    (void)parent;
    return 0;
#endif
}

uintptr_t tovaka_app_view_native_handle(TovakaApp*) {
#ifdef _WIN32
    return reinterpret_cast<uintptr_t>(viewWindow);
#else
    return 0;
#endif
}

int tovaka_app_on_next_frame(TovakaApp*, void (*callback)(void*), void* context) {
    record("on_next_frame");
#ifdef _WIN32
    frameCallback = callback;
    frameContext = context;
    // From the host's message loop, as a real first frame would come.
    SetTimer(nullptr, 0, 0, drawFirstFrame);
#else
    (void)callback;
    (void)context;
#endif
    return 0;
}

void tovaka_app_redraw_view(TovakaApp*) {
    record("redraw_view");
#ifdef _WIN32
    ShowWindow(viewWindow, SW_SHOW);
#endif
}

int tovaka_app_on_close_request(TovakaApp*, void (*callback)(void*), void* context) {
    record(callback ? "on_close_request set" : "on_close_request cleared");
#ifdef _WIN32
    closeCallback = callback;
    closeContext = context;
#else
    (void)context;
#endif
    return 0;
}

}  // extern "C"
