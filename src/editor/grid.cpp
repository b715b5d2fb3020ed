/*
 * Keeps the one shared grid and cursor, and finds blank rows; the versions without a grid pointer
 * run the pointer ones on ProgramText.
 */
#include "editor/grid.h"

#include <cstring>

namespace ternok {

uint8_t ProgramText[MAX * MaxX];
uint8_t XPos;
uint8_t YPos;
uint8_t NumberFirstLine;
int8_t key;
int16_t predsym;
const int8_t Cursor = ' ';

// Zero bytes are not spaces, so until FillGridWithSpaces runs no row counts as blank and
// LastNonBlankRow() gives 107.
void ResetGrid() {
    std::memset(ProgramText, 0, sizeof ProgramText);
    XPos = YPos = NumberFirstLine = 0;
    key = 0;
    predsym = 0;
}

void FillGridWithSpaces() { std::memset(ProgramText, ' ', sizeof ProgramText); }

// ---- Blank rows ----------------------------------------------------------------

bool BlankRow(const uint8_t* row) {
    for (unsigned c = 0; c < MaxX; ++c)
        if (row[c] != ' ') return false;
    return true;
}

int16_t LastNonBlankRow(const uint8_t* grid) {
    // r is signed so that it can step below row 0 and end the loop.
    for (int16_t r = MAX - 1; r >= 0; --r)
        if (!BlankRow(grid + r * MaxX)) return r;
    return -1;
}

int16_t zerostring(int16_t x) { return BlankRow(&Cell866(x, 0)) ? 1 : 0; }

int16_t LastNonBlankRow() { return LastNonBlankRow(ProgramText); }

} // namespace ternok
