/*
 * Embeds the application library on Windows: the controller loads app.dll from the data folder,
 * resolves its C interface and, when creation succeeds, serves as both view controller and engine
 * for the hosting code. Each failure in the constructor leaves app_ null, which turns every later
 * call into a no-op or a null result. The library calls back through static trampolines that
 * receive `this` as their context.
 */
#include "app_library_engine.h"

#include <cstdio>

#include "app_api.h"
#include "command_line.h"
#include "monitor_dpi.h"
#include "proc_address.h"

namespace {
// The first eight pointers are required; the last three may be null, and every use checks them
// first.
struct AppInterface {
    decltype(&tovaka_app_api_version) apiVersion = nullptr;
    decltype(&tovaka_app_create) create = nullptr;
    decltype(&tovaka_app_register_service) registerService = nullptr;
    decltype(&tovaka_app_destroy) destroy = nullptr;
    decltype(&tovaka_app_create_view) createView = nullptr;
    decltype(&tovaka_app_view_native_handle) viewNativeHandle = nullptr;
    decltype(&tovaka_app_on_next_frame) onNextFrame = nullptr;
    decltype(&tovaka_app_redraw_view) redrawView = nullptr;
    // Optional.
    decltype(&tovaka_app_offer_window_message) offerWindowMessage = nullptr;
    decltype(&tovaka_app_reload_system_fonts) reloadSystemFonts = nullptr;
    decltype(&tovaka_app_on_close_request) onCloseRequest = nullptr;

    // The version function is called only after all required pointers are non-null.
    bool Resolve(HMODULE module) {
        apiVersion = LookUpFunction<decltype(apiVersion)>(module, "tovaka_app_api_version");
        create = LookUpFunction<decltype(create)>(module, "tovaka_app_create");
        registerService = LookUpFunction<decltype(registerService)>(module, "tovaka_app_register_service");
        destroy = LookUpFunction<decltype(destroy)>(module, "tovaka_app_destroy");
        createView = LookUpFunction<decltype(createView)>(module, "tovaka_app_create_view");
        viewNativeHandle = LookUpFunction<decltype(viewNativeHandle)>(module, "tovaka_app_view_native_handle");
        onNextFrame = LookUpFunction<decltype(onNextFrame)>(module, "tovaka_app_on_next_frame");
        redrawView = LookUpFunction<decltype(redrawView)>(module, "tovaka_app_redraw_view");
        offerWindowMessage = LookUpFunction<decltype(offerWindowMessage)>(module, "tovaka_app_offer_window_message");
        reloadSystemFonts = LookUpFunction<decltype(reloadSystemFonts)>(module, "tovaka_app_reload_system_fonts");
        onCloseRequest = LookUpFunction<decltype(onCloseRequest)>(module, "tovaka_app_on_close_request");
        return apiVersion && create && registerService && destroy && createView && viewNativeHandle && onNextFrame &&
               redrawView && apiVersion() == TOVAKA_APP_API_VERSION;
    }
};

class AppLibraryController : public ViewController, public Engine {
public:
    // Returns early on any failure with app_ still null, so GetEngine() gives null and IsRunning()
    // gives false.
    AppLibraryController(const EngineProject& project, HWND parent, int width, int height)
        : parent_(parent), width_(width), height_(height) {
        if (project.dataFolder.empty()) {
            std::fprintf(stderr, "tovaka: the program's own folder is unknown: its data folder cannot be found\n");
            return;
        }
        const std::wstring libraryPath = project.dataFolder + L"\\app.dll";
        // The library and what it loads at load time come from its own folder and the system's, never from the
        // current folder; libraries it loads later by name may come from its folder too. The flag refuses a path
        // that is not absolute.
        AddDllDirectory(project.dataFolder.c_str());
        HMODULE module = LoadLibraryExW(libraryPath.c_str(), nullptr,
                                        LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        if (!module) {
            std::fprintf(stderr, "tovaka: cannot load the application library %s (error %lu)\n",
                         WideToUtf8(libraryPath.c_str()).c_str(), GetLastError());
            return;
        }
        if (!api_.Resolve(module)) {
            std::fprintf(stderr, "tovaka: the application library %s does not speak interface version %d\n",
                         WideToUtf8(libraryPath.c_str()).c_str(), TOVAKA_APP_API_VERSION);
            return;
        }
        // The pointers stay valid during create() because `project` outlives the call.
        std::vector<const char*> arguments;
        for (const std::string& argument : project.arguments) arguments.push_back(argument.c_str());
        app_ = api_.create(WideToUtf8(project.dataFolder.c_str()).c_str(), static_cast<int>(arguments.size()),
                           arguments.data());
        // The library stays loaded after the runtime shut down: unloading Qt before the process ends is not worth
        // the risk.
    }

    // Clearing the close callback before destroy also keeps the library from calling into this
    // object while it is torn down.
    ~AppLibraryController() override {
        if (!app_) return;
        // The runtime's shut-down is no request to close.
        if (api_.onCloseRequest) api_.onCloseRequest(app_, nullptr, nullptr);
        api_.destroy(app_);
    }

    Engine* GetEngine() override { return app_ ? this : nullptr; }

    // The view is created once, as a child of the parent window; after a failed attempt the next
    // call tries again.
    HWND GetView() override {
        if (!app_) return nullptr;
        if (!view_ && api_.createView(app_, reinterpret_cast<uintptr_t>(parent_), width_, height_) == 0) {
            view_ = reinterpret_cast<HWND>(api_.viewNativeHandle(app_));
        }
        return view_;
    }

    // The callback is stored before the trampoline is registered, so a frame that fires at once
    // already finds it.
    void SetNextFrameCallback(std::function<void()> callback) override {
        nextFrame_ = std::move(callback);
        if (app_) api_.onNextFrame(app_, &AppLibraryController::OnNextFrame, this);
    }

    void SetCloseRequestCallback(std::function<void()> callback) override {
        closeRequest_ = std::move(callback);
        if (app_ && api_.onCloseRequest) api_.onCloseRequest(app_, &AppLibraryController::OnCloseRequest, this);
    }

    void ForceRedraw() override {
        if (app_) api_.redrawView(app_);
    }

    // A non-zero return means the library handled the message and `result` carries the window
    // procedure's answer; otherwise the caller's own handling runs.
    std::optional<LRESULT> HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override {
        intptr_t result = 0;
        if (app_ && api_.offerWindowMessage &&
            api_.offerWindowMessage(app_, reinterpret_cast<uintptr_t>(window), message, wparam, lparam, &result)) {
            return static_cast<LRESULT>(result);
        }
        return std::nullopt;
    }

    void RegisterPlugin(const char* name) override {
        // A refused service leaves the registry incomplete; the view then cannot be built and the window fails.
        if (app_) api_.registerService(app_, name);
    }

    bool IsRunning() const override { return app_ != nullptr; }

    void ReloadSystemFonts() override {
        if (app_ && api_.reloadSystemFonts) api_.reloadSystemFonts(app_);
    }

private:
    // The C interface takes a plain function and a context pointer, and here the context is the
    // controller.
    static void OnNextFrame(void* context) {
        auto* self = static_cast<AppLibraryController*>(context);
        if (self->nextFrame_) self->nextFrame_();
    }

    static void OnCloseRequest(void* context) {
        auto* self = static_cast<AppLibraryController*>(context);
        if (self->closeRequest_) self->closeRequest_();
    }

    AppInterface api_;
    TovakaApp* app_ = nullptr;
    HWND parent_;
    int width_;
    int height_;
    HWND view_ = nullptr;
    std::function<void()> nextFrame_;
    std::function<void()> closeRequest_;
};
}  // namespace

// The :: prefix calls the free function of the same name rather than recursing into this member.
UINT AppLibraryEmbedding::MonitorDpi(HMONITOR monitor) { return ::MonitorDpi(monitor); }

std::unique_ptr<ViewController> AppLibraryEmbedding::CreateViewController(const EngineProject& project, HWND parent,
                                                                          int width, int height) {
    return std::make_unique<AppLibraryController>(project, parent, width, height);
}

// Limits the process's later library loads to the application folder, the system folder and
// folders added with AddDllDirectory, leaving the current folder out.
void RestrictLibrarySearch() { SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS); }

// GetModuleFileNameW returns the full buffer size when the path was cut off, so the buffer doubles
// (260, 520, …) until the path fits. The result has no trailing separator and is empty when the
// call fails.
std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}
