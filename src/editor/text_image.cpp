#include "editor/text_image.h"

namespace ternok {

namespace {

bool BlankRow(const uint8_t* row) {
    for (unsigned c = 0; c < MaxX; ++c)
        if (row[c] != ' ') return false;
    return true;
}

} // namespace

// Works on any grid, not only ProgramText, and touches no global state, so
// that a signal handler may call it.
std::size_t FormatProgramText(const uint8_t* grid, uint8_t* out) {
    int last = static_cast<int>(MAX) - 1;
    while (last >= 0 && BlankRow(grid + last * MaxX)) --last;
    std::size_t n = 0;
    for (int r = 0; r <= last; ++r) {
        for (unsigned c = 0; c < MaxX; ++c) out[n++] = grid[r * MaxX + c];
        out[n++] = '\n';
        out[n++] = '\r';
    }
    return n;
}

} // namespace ternok
