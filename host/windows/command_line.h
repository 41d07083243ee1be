#pragma once

#include <string>
#include <vector>

// One UTF-16 text (or none) as UTF-8; none, an empty text and a text that is not valid UTF-16 (an unpaired
// surrogate, say) all give an empty text.
std::string WideToUtf8(const wchar_t* utf16);

// UTF-8 as UTF-16; invalid UTF-8 gives an empty text.
std::wstring Utf8ToWide(const std::string& utf8);

// The process's command-line arguments after the program path, as UTF-8 texts in their order.
std::vector<std::string> CollectCommandLineArguments();
// The same for a given command line, whose first element is the program path.
std::vector<std::string> CollectCommandLineArguments(const wchar_t* commandLine);
