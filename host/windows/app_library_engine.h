#pragma once

#include "engine.h"

// The runtime of the application library `app.dll` in the project's data folder, reached through its C interface.
class AppLibraryEmbedding : public EngineEmbedding {
public:
    UINT MonitorDpi(HMONITOR monitor) override;
    std::unique_ptr<ViewController> CreateViewController(const EngineProject& project, HWND parent, int width,
                                                         int height) override;
};

// The folder that holds the running program, without a trailing separator; empty when the system does not say.
std::wstring ProgramFolder();

// From here on, libraries loaded by name come from the program's folder, the system folder and folders added for
// them, never from the current folder or the search path. Called first, before anything loads a library.
void RestrictLibrarySearch();
