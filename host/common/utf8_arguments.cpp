/*
 * Validates UTF-8 one sequence at a time, decoding each multi-byte sequence to its code point.
 * collectUtf8Arguments() then applies that check to argv, passing each valid argument unchanged
 * and replacing each invalid one with an empty string.
 */
#include "utf8_arguments.h"

bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // Sequence length, payload bits of the lead byte, and the smallest code point that needs this length.
        size_t length = 0;
        char32_t codePoint = 0;
        char32_t smallest = 0;
        // For example, C0 80 decodes to 0, below the 0x80 minimum for two bytes, so it is rejected
        // as overlong.
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1F;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0F;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07;
            smallest = 0x10000;
        } else {
            // Reached by a stray continuation byte (80–BF) and by any byte from F8 upward.
            return false;
        }
        // A sequence cut off by the end of the text is invalid.
        if (text.size() - i < length) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // ED A0 80 decodes to D800, a surrogate, and F4 90 80 80 decodes to 110000, above the
        // range; both are rejected.
        if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

std::vector<std::string> collectUtf8Arguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    // Starting at 1 skips the program path. A null argv yields no arguments, and a null entry
    // becomes an empty string.
    for (int i = 1; i < argc && argv; ++i) {
        const std::string_view argument = argv[i] ? argv[i] : "";
        arguments.emplace_back(isValidUtf8(argument) ? argument : std::string_view());
    }
    return arguments;
}
