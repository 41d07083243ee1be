#pragma once

#include <string>
#include <string_view>
#include <vector>

// Strict UTF-8: no overlong forms, no surrogate code points, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

// The program's arguments 1..n as the application receives them: the program path stays behind, and an argument
// that is not valid UTF-8 becomes an empty text while the others pass unchanged (the rule the Windows program
// applies to text that is not valid UTF-16).
std::vector<std::string> collectUtf8Arguments(int argc, const char* const* argv);
