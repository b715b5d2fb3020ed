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

void ResetGrid() {
    std::memset(ProgramText, 0, sizeof ProgramText);
    XPos = YPos = NumberFirstLine = 0;
    key = 0;
    predsym = 0;
}

void FillGridWithSpaces() { std::memset(ProgramText, ' ', sizeof ProgramText); }

int16_t zerostring(int16_t x) {
    for (unsigned c = 0; c < MaxX; ++c)
        if (Cell866(x, c) != ' ') return 0;
    return 1;
}

int16_t LastNonBlankRow() {
    for (int16_t r = MAX - 1; r >= 0; --r)
        if (zerostring(r) == 0) return r;
    return -1;
}

} // namespace ternok
