// The program: loads the application library from the data folder beside it, registers the platform services,
// opens the window and runs until it closes.
#include <cstdio>
#include <string>

#include "app_loader.h"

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

    // Arguments 1..n go to the application unchanged; the program path stays behind.
    TovakaApp* app = lib.create(dataDir.c_str(), argc > 0 ? argc - 1 : 0, argc > 1 ? argv + 1 : nullptr);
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
    // 1280 x 720 at (10, 10) in logical pixels; the toolkit scales them by the screen's DPI.
    if (lib.show(app, "tovaka", 10, 10, 1280, 720) != 0) {
        lib.destroy(app);
        unloadAppLibrary(lib);
        return 1;
    }
    const int code = lib.run(app);
    lib.destroy(app);
    // The library stays loaded: unloading Qt while its static destructors run is not worth the risk at exit.
    return code == 0 ? 0 : 1;
}
