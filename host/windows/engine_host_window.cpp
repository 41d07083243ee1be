#include "engine_host_window.h"

#include "common/platform_services.h"

EngineHostWindow::EngineHostWindow(EngineEmbedding& embedding, const EngineProject& engineProject)
    : Win32Window([&embedding](HMONITOR monitor) { return embedding.MonitorDpi(monitor); }),
      embedding_(embedding),
      project(engineProject) {}

EngineHostWindow::~EngineHostWindow() { viewController.reset(); }

bool EngineHostWindow::OnCreate() {
    if (!Win32Window::OnCreate()) return false;
    const RECT area = ClientArea();
    viewController.reset();
    viewController =
        embedding_.CreateViewController(project, GetHandle(), area.right - area.left, area.bottom - area.top);
    Engine* engine = viewController ? viewController->GetEngine() : nullptr;
    if (!engine) return false;
    AttachNativePlugins(*engine);
    // The view comes after the services: the application builds its screens with them.
    const HWND view = viewController->GetView();
    if (!view) return false;
    AttachContent(view);
    viewController->SetNextFrameCallback([this] { Reveal(); });
    // Posted, not closed at once: the runtime asks from inside its own event handling, and closing the window shuts
    // the runtime down.
    viewController->SetCloseRequestCallback([this] {
        if (const HWND window = GetHandle()) PostMessageW(window, WM_CLOSE, 0, 0);
    });
    viewController->ForceRedraw();
    return true;
}

LRESULT EngineHostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (viewController) {
        if (const auto result = viewController->HandleTopLevelWindowProc(window, message, wparam, lparam)) {
            return *result;
        }
    }
    if (message == WM_FONTCHANGE && viewController) {
        Engine* engine = viewController->GetEngine();
        if (engine && engine->IsRunning()) engine->ReloadSystemFonts();
    }
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void EngineHostWindow::OnTeardown() {
    if (viewController) {
        // Cleared before the release, so messages that the shut-down sends find no controller.
        std::unique_ptr<ViewController> released = std::move(viewController);
        released.reset();
    }
    Win32Window::OnTeardown();
}

void AttachNativePlugins(Engine& engine) {
    for (const char* name : kPlatformServiceOrder) engine.RegisterPlugin(name);
}
