/*
 * Converts text between the system's UTF-16 and UTF-8 and splits a command line into UTF-8
 * arguments. Each conversion asks for the needed size first, then fills a buffer of exactly that
 * size.
 */
#include "command_line.h"

#include <windows.h>
// Needs windows.h first.
#include <shellapi.h>

#include <cwchar>

std::string WideToUtf8(const wchar_t* utf16) {
    if (!utf16) return {};
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminating zero.
    const int length = size > 0 ? size - 1 : 0;
    if (length == 0) return {};
    std::string utf8(static_cast<size_t>(length), '\0');
    // This pass uses the length without the terminator, so no trailing zero is written: for L"ab"
    // the size query answers 3, length is 2 and two bytes are converted.
    const int converted =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, static_cast<int>(std::wcslen(utf16)), utf8.data(),
                            length, nullptr, nullptr);
    return converted == 0 ? std::string() : utf8;
}

std::wstring Utf8ToWide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring utf16(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), utf16.data(),
                        length);
    return utf16;
}

std::vector<std::string> CollectCommandLineArguments() { return CollectCommandLineArguments(GetCommandLineW()); }

std::vector<std::string> CollectCommandLineArguments(const wchar_t* commandLine) {
    int count = 0;
    wchar_t** elements = CommandLineToArgvW(commandLine, &count);
    if (!elements) return {};
    std::vector<std::string> arguments;
    // Element 0 is the program path, so copying starts at 1; the array is freed only after every
    // element has been copied out.
    for (int i = 1; i < count; ++i) arguments.push_back(WideToUtf8(elements[i]));
    LocalFree(elements);
    return arguments;
}
