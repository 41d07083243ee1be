/*
 * Loads the application's shared library at run time and fills an AppLibrary with its C entry
 * points. The required ones must all resolve and the reported interface version must match,
 * otherwise the handle is closed and the struct is reset. The two optional ones are looked up
 * without failing. executableFolder() finds the running program through /proc/self/exe.
 */
#include "app_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace {
// The error names the missing symbol.
template <typename F>
bool resolve(void* handle, const char* name, F& out, std::string& error) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    if (!out) {
        error = std::string("missing entry point ") + name;
        return false;
    }
    return true;
}
}  // namespace

bool loadAppLibrary(const std::string& path, AppLibrary& out, std::string& error) {
    // Resetting first means a failure never leaves function pointers from an earlier load in
    // `out`; an earlier handle is not closed here.
    out = AppLibrary{};
    // RTLD_NOW resolves every undefined symbol while loading, so missing dependencies fail here
    // rather than at a later call.
    out.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!out.handle) {
        const char* reason = dlerror();
        error = reason ? reason : "cannot load " + path;
        return false;
    }
    // && stops at the first missing symbol, so `error` names exactly that one.
    const bool ok = resolve(out.handle, "tovaka_app_api_version", out.apiVersion, error) &&
                    resolve(out.handle, "tovaka_app_create", out.create, error) &&
                    resolve(out.handle, "tovaka_app_register_service", out.registerService, error) &&
                    resolve(out.handle, "tovaka_app_show", out.show, error) &&
                    resolve(out.handle, "tovaka_app_run", out.run, error) &&
                    resolve(out.handle, "tovaka_app_destroy", out.destroy, error);
    if (ok) {
        // Left null when absent, and that is no error.
        out.screenDpi = reinterpret_cast<decltype(out.screenDpi)>(dlsym(out.handle, "tovaka_app_screen_dpi"));
        out.showPixels = reinterpret_cast<decltype(out.showPixels)>(dlsym(out.handle, "tovaka_app_show_pixels"));
    }
    if (ok && out.apiVersion() != TOVAKA_APP_API_VERSION) {
        error = "the application library speaks interface version " + std::to_string(out.apiVersion()) +
                ", this program needs " + std::to_string(TOVAKA_APP_API_VERSION);
        unloadAppLibrary(out);
        return false;
    }
    // On any failure the caller gets back an empty struct with no open handle.
    if (!ok) unloadAppLibrary(out);
    return ok;
}

// Every pointer is cleared, so no stale entry point can be called after dlclose.
void unloadAppLibrary(AppLibrary& lib) {
    if (lib.handle) dlclose(lib.handle);
    lib = AppLibrary{};
}

std::string executableFolder() {
    char buf[PATH_MAX];
    // readlink writes no terminator, so the returned length delimits the path. For "/opt/t/tovaka"
    // the result is "/opt/t"; a failed read gives ".".
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}
