// The program: loads the application library from the data folder beside it, registers the platform services,
// opens the window and runs until it closes. Exit code 0 after the window closed, 1 when it could not be opened.
#include <cstdio>
#include <string>
#include <vector>

#include "app_loader.h"
#include "common/platform_services.h"
#include "common/utf8_arguments.h"
#include "common/window_placement.h"

namespace {
int openMainWindow(const AppLibrary& lib, TovakaApp* app) {
    const WindowPlacement units = kMainWindowPlacement;
    if (!lib.screenDpi || !lib.showPixels) {
        return lib.show(app, kMainWindowTitle, units.x, units.y, units.width, units.height);
    }
    // As on Windows: the screen nearest to the unscaled origin decides the scale.
    const WindowPlacement pixels =
        scaleWindowPlacement(units, static_cast<unsigned>(lib.screenDpi(app, units.x, units.y)));
    return lib.showPixels(app, kMainWindowTitle, pixels.x, pixels.y, pixels.width, pixels.height);
}
}  // namespace

int main(int argc, char** argv) {
    const std::string dataDir = executableFolder() + "/data";
    const std::string libraryPath = dataDir + "/libapp.so";

    AppLibrary lib;
    std::string error;
    if (!loadAppLibrary(libraryPath, lib, error)) {
        std::fprintf(stderr, "tovaka: cannot load the application library %s: %s\n", libraryPath.c_str(),
                     error.c_str());
        return 1;
    }

    const std::vector<std::string> arguments = collectUtf8Arguments(argc, argv);
    std::vector<const char*> argumentTexts;
    for (const std::string& argument : arguments) argumentTexts.push_back(argument.c_str());
    TovakaApp* app = lib.create(dataDir.c_str(), static_cast<int>(argumentTexts.size()), argumentTexts.data());
    if (!app) {
        unloadAppLibrary(lib);
        return 1;
    }
    for (const char* name : kPlatformServiceOrder) {
        if (lib.registerService(app, name) != 0) {
            lib.destroy(app);
            unloadAppLibrary(lib);
            return 1;
        }
    }
    if (openMainWindow(lib, app) != 0) {
        lib.destroy(app);
        unloadAppLibrary(lib);
        return 1;
    }
    const int code = lib.run(app);
    lib.destroy(app);
    // The library stays loaded: unloading Qt while its static destructors run is not worth the risk at exit.
    return code == 0 ? 0 : 1;
}
