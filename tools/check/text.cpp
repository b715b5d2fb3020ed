/*
 * Turns UTF-8 into CP866 byte by byte, and either encoding into text with its control bytes
 * spelled out. Both readable forms share IsControl and Escaped, so a given control byte looks the
 * same in each.
 */
#include "check/text.h"

#include <cstdio>

#include "common/diag.h"

namespace ternok::check {

namespace {

bool IsControl(unsigned char c) { return c < 32 || c == 127; }

std::string Escaped(unsigned char c) {
    char code[5];
    std::snprintf(code, sizeof code, "\\x%02x", c);
    return code;
}

} // namespace

std::string Cp866(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // Stays 0 for whatever is not a whole two-byte sequence, so a three-byte character gives
        // three '?'.
        unsigned cp = 0;
        if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size())
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
        // CP866 splits the small letters: U+0430 to U+043F follow the capitals, the rest start at
        // 0xE0. So U+043F gives 0xAF and U+0440 gives 0xE0.
        if (cp >= 0x410 && cp < 0x440)
            out += static_cast<char>(0x80 + (cp - 0x410));
        else if (cp >= 0x440 && cp < 0x450)
            out += static_cast<char>(0xE0 + (cp - 0x440));
        else if (cp == 0x401 || cp == 0x451)
            out += static_cast<char>(cp == 0x401 ? 0xF0 : 0xF1);
        else
            out += '?';
    }
    return out;
}

std::string Readable(std::string_view cp866) {
    std::string out;
    size_t start = 0;
    // One step past the end, to flush the last run. Cp866ToUtf8 would make a control byte '?', so
    // it gets only the runs between them.
    for (size_t i = 0; i <= cp866.size(); ++i) {
        if (i < cp866.size() && !IsControl(static_cast<unsigned char>(cp866[i]))) continue;
        out += tools::Cp866ToUtf8(cp866.substr(start, i - start));
        if (i < cp866.size()) out += Escaped(static_cast<unsigned char>(cp866[i]));
        start = i + 1;
    }
    return out;
}

std::string ReadableUtf8(std::string_view utf8) {
    std::string out;
    for (char ch : utf8) {
        unsigned char c = static_cast<unsigned char>(ch);
        out += IsControl(c) ? Escaped(c) : std::string(1, ch);
    }
    return out;
}

} // namespace ternok::check
