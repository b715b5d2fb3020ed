#include "editor/text_file.h"

#include <cstring>

namespace ternok {

// ---- Writing ------------------------------------------------------------------

// Works on any grid, not only ProgramText, and touches no global state, so
// that a signal handler may call it.
std::size_t FormatProgramText(const uint8_t* grid, uint8_t* out) {
    int last = LastNonBlankRow(grid);
    std::size_t n = 0;
    for (int r = 0; r <= last; ++r) {
        for (unsigned c = 0; c < MaxX; ++c) out[n++] = grid[r * MaxX + c];
        out[n++] = '\n';
        out[n++] = '\r';
    }
    return n;
}

// ---- Reading ------------------------------------------------------------------

namespace {

void NextRow(TextLoader& t) {
    t.col = 0;
    ++t.row;
}

// A line end (CR or LF alike) ends a row only when the row holds something,
// so empty lines, the second byte of CR LF or LF CR, and the line end after
// a row of exactly 78 characters add no blank row.
bool LoadByte(TextLoader& t, uint8_t sym) {
    if (sym == '\t') sym = ' ';
    if (sym == '\r' || sym == '\n') {
        if (t.col != 0) NextRow(t);
        return true;
    }
    if (sym < ' ') return true;
    if (t.row >= MAX) {
        t.overflow = true;
        return false;
    }
    t.grid[t.row * MaxX + t.col] = sym;
    if (++t.col == MaxX) NextRow(t);
    return true;
}

} // namespace

void StartLoading(TextLoader& loader, uint8_t* grid) {
    loader = TextLoader{grid};
    std::memset(grid, ' ', MAX * MaxX);
}

bool LoadBytes(TextLoader& loader, const uint8_t* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!LoadByte(loader, bytes[i])) return false;
    return true;
}

} // namespace ternok
