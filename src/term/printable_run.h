// Printable ASCII (0x20 to 0x7e), the bulk of most programs' output: each
// stage in front of the screen passes over a run of it at once, eight bytes
// at a time, instead of taking it byte by byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ternok {

// The number of printable ASCII bytes at the start of bytes[0, size).
inline std::size_t PrintableRun(const char* bytes, std::size_t size) {
    constexpr uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
    std::size_t n = 0;
    for (; n + 8 <= size; n += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + n, sizeof word);
        // The high bit of each byte below 0x20, and of each above 0x7e. A
        // borrow or carry can mark a byte after one marked rightly, never
        // before it, so the lowest mark is the first byte that is not text.
        uint64_t below = (word - 0x20 * Ones) & ~word & Highs;
        uint64_t above = ((word + Ones) | word) & Highs;
        uint64_t marks = below | above;
        if (marks == 0) continue;
        // A little-endian word holds the first byte in its low bits; on
        // another machine the bytes below find it.
        if constexpr (std::endian::native == std::endian::little)
            return n + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
        break;
    }
    for (; n < size; ++n) {
        auto c = static_cast<unsigned char>(bytes[n]);
        if (c < 0x20 || c > 0x7e) break;
    }
    return n;
}

} // namespace ternok
