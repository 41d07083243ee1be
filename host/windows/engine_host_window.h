#pragma once

#include <memory>

#include "engine.h"
#include "win32_window.h"

// The main window: hosts the runtime's view as its content and comes on screen with the view's first frame.
class EngineHostWindow : public Win32Window {
public:
    EngineHostWindow(EngineEmbedding& embedding, const EngineProject& project);
    ~EngineHostWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool OnCreate() override;
    void OnTeardown() override;

private:
    EngineEmbedding& embedding_;
    EngineProject project;
    std::unique_ptr<ViewController> viewController;
};

// Hands the platform services to the runtime in their fixed order.
void AttachNativePlugins(Engine& engine);
