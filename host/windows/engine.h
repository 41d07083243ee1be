#pragma once

// What the host window needs of the UI runtime, behind interfaces so the window code can be tested with a
// stand-in. Names in this folder follow the Win32 style of the system calls around them.
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The `project`: the folder of the library and its assets, and the application's entry-point arguments.
struct EngineProject {
    std::wstring dataFolder;
    std::vector<std::string> arguments;  // UTF-8
};

// The running runtime.
class Engine {
public:
    virtual ~Engine() = default;
    // Hands one platform service to the application; services come in their fixed order.
    virtual void RegisterPlugin(const char* name) = 0;
    virtual bool IsRunning() const = 0;
    virtual void ReloadSystemFonts() = 0;
};

// The runtime with its view, owned by one window; releasing it shuts the view and the runtime down.
class ViewController {
public:
    virtual ~ViewController() = default;
    // None when the runtime could not start.
    virtual Engine* GetEngine() = 0;
    // Builds the view on the first call (after the services are registered); none when it could not.
    virtual HWND GetView() = 0;
    virtual void SetNextFrameCallback(std::function<void()> callback) = 0;
    // Called when the application wants to end (the user chose to leave it); the window then closes as if the user
    // had closed it. Not called from within the runtime's own shut-down.
    virtual void SetCloseRequestCallback(std::function<void()> callback) = 0;
    virtual void ForceRedraw() = 0;
    // A result when the runtime consumed the message.
    virtual std::optional<LRESULT> HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                            LPARAM lparam) = 0;
};

class EngineEmbedding {
public:
    virtual ~EngineEmbedding() = default;
    virtual UINT MonitorDpi(HMONITOR monitor) = 0;
    // `parent` is the window the view will live in; width and height are device pixels.
    virtual std::unique_ptr<ViewController> CreateViewController(const EngineProject& project, HWND parent, int width,
                                                                 int height) = 0;
};
