/*
 * Splits a code point into UTF-8 bytes, six bits to each byte after the first.
 */
#include "shared/cp866.h"

namespace ternok {

// Writes no NUL; out needs room for up to 4 bytes.
int EncodeUtf8(char32_t u, char* out) {
    if (u < 0x80) {
        out[0] = static_cast<char>(u);
        return 1;
    }
    if (u < 0x800) {
        out[0] = static_cast<char>(0xc0 | (u >> 6));
        out[1] = static_cast<char>(0x80 | (u & 0x3f));
        return 2;
    }
    // Three bytes: U+2116 gives E2 84 96.
    if (u < 0x10000) {
        out[0] = static_cast<char>(0xe0 | (u >> 12));
        out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3f));
        out[2] = static_cast<char>(0x80 | (u & 0x3f));
        return 3;
    }
    // Expects u to be at most 0x10FFFF.
    out[0] = static_cast<char>(0xf0 | (u >> 18));
    out[1] = static_cast<char>(0x80 | ((u >> 12) & 0x3f));
    out[2] = static_cast<char>(0x80 | ((u >> 6) & 0x3f));
    out[3] = static_cast<char>(0x80 | (u & 0x3f));
    return 4;
}

} // namespace ternok
