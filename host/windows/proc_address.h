#pragma once

#include <windows.h>

// A function of a loaded module by name, as the given pointer type; none when missing.
template <typename Function>
Function LookUpFunction(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}
