// Backspace: deletes the character left of the cursor, or at column 0
// removes a blank row above, or joins the cursor row onto the row above.
#include <cstring>

#include "editor/grid.h"
#include "editor/keys.h"
#include "editor/screen.h"
#include "ui/console.h"

namespace ternok {

namespace {

void DeleteLeft(unsigned r) {
    for (unsigned i = XPos; i < MaxX; ++i) Cell866(r, i - 1) = Cell866(r, i);
    Cell866(r, MaxX - 1) = ' ';
    for (unsigned c = 0; c < MaxX; ++c) {
        con::gotoxy(c + ZeroX, YPos + ZeroY);
        con::cprintf("%c", Cell866(r, c));
    }
    --XPos;
}

void RemoveBlankRowAbove(unsigned r) {
    for (unsigned i = r - 1; i < MAX - 1; ++i)
        std::memcpy(&Cell866(i, 0), &Cell866(i + 1, 0), MaxX);
    std::memset(&Cell866(MAX - 1, 0), ' ', MaxX);
    if (YPos == 0)
        --NumberFirstLine;
    else
        --YPos;
    showprogramtext();
}

// Brings as much of row r as fits after the last character of row r - 1.
void JoinWithRowAbove(unsigned r) {
    unsigned e = MaxX - 1;
    while (Cell866(r - 1, e) == ' ') --e; // the row above is not blank
    unsigned slen = MaxX - 1 - e;
    if (slen == 0) return;
    for (unsigned j = e + 1; j < MaxX; ++j) Cell866(r - 1, j) = Cell866(r, j - e - 1);
    for (unsigned j = 0; j <= MaxX - 1 - slen; ++j) Cell866(r, j) = Cell866(r, j + slen);
    for (unsigned j = MaxX - slen; j < MaxX; ++j) Cell866(r, j) = ' ';
    showprogramtext();
    KeyUp();
    XPos = static_cast<uint8_t>(MaxX - slen);
}

} // namespace

void KeyBackSpace() {
    unsigned r = CurrentRow();
    if (XPos == 0 && r == 0) return;
    if (XPos > 0)
        DeleteLeft(r);
    else if (zerostring(r - 1))
        RemoveBlankRowAbove(r);
    else
        JoinWithRowAbove(r);
}

} // namespace ternok
