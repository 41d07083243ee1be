#include "console.h"

#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>

namespace {
// A program without a console of its own starts with standard streams that lead nowhere; attaching to the prompt's
// console later does not reconnect them. Streams redirected to a file or pipe are left alone.
void ReconnectToConsole(FILE* stream) {
    const int descriptor = _fileno(stream);
    if (descriptor >= 0 && _get_osfhandle(descriptor) >= 0) return;
    FILE* unused = nullptr;
    freopen_s(&unused, "CONOUT$", "w", stream);
}
}  // namespace

void AttachOrOpenConsole() {
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        ReconnectToConsole(stdout);
        ReconnectToConsole(stderr);
        std::ios::sync_with_stdio(true);
    } else if (IsDebuggerPresent()) {
        OpenDebugConsole();
    }
}

void OpenDebugConsole() {
    if (!AllocConsole()) return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout)) _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr)) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio(true);
    // The application library is loaded only after this, so its output starts on these streams and needs no
    // re-synchronising.
}
