#pragma once

#include <string>

#include "app_api.h"

// The application library's C interface, found by name in the library loaded at run time.
struct AppLibrary {
    void* handle = nullptr;
    int (*apiVersion)(void) = nullptr;
    TovakaApp* (*create)(const char*, int, const char* const*) = nullptr;
    int (*registerService)(TovakaApp*, const char*) = nullptr;
    int (*show)(TovakaApp*, const char*, int, int, int, int) = nullptr;
    int (*run)(TovakaApp*) = nullptr;
    void (*destroy)(TovakaApp*) = nullptr;
    // Optional: a library without them still loads, and the toolkit scales 96-DPI units by itself.
    int (*screenDpi)(TovakaApp*, int, int) = nullptr;
    int (*showPixels)(TovakaApp*, const char*, int, int, int, int) = nullptr;
};

// Loads the library file and resolves every entry point; on failure returns false with a reason.
bool loadAppLibrary(const std::string& path, AppLibrary& out, std::string& error);
void unloadAppLibrary(AppLibrary& lib);

// The folder that holds the running program.
std::string executableFolder();
