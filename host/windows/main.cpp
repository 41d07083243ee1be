// The Windows program: hosts the application library's view in its main window and runs the message loop until
// that window closes. Exit code 0 after the loop ended, 1 when the main window could not be opened.
#include <objbase.h>
#include <windows.h>

#include "app_library_engine.h"
#include "command_line.h"
#include "common/window_placement.h"
#include "console.h"
#include "engine_host_window.h"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    RestrictLibrarySearch();
    AttachOrOpenConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project;
    const std::wstring programFolder = ProgramFolder();
    if (!programFolder.empty()) project.dataFolder = programFolder + L"\\data";
    project.arguments = CollectCommandLineArguments();

    AppLibraryEmbedding embedding;
    int exitCode = 1;
    {
        EngineHostWindow window(embedding, project);
        const WindowPlacement& placement = kMainWindowPlacement;
        // The show command is ignored: the window appears in its normal state with the view's first frame.
        if (window.Open(Utf8ToWide(kMainWindowTitle), {placement.x, placement.y},
                        {placement.width, placement.height})) {
            window.SetExitOnClose(true);
            MSG message;
            // GetMessageW gives -1 on failure, which must end the loop too.
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            CoUninitialize();
            exitCode = 0;
        }
        // On failure COM stays initialised: the process ends right after.
    }
    return exitCode;
}
