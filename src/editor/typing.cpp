// Typing: a printable character is inserted at the cursor and pushes the
// rest of the row right; Enter splits the row and moves to the new one at
// the indentation of the row it split. Nothing is ever pushed out of the grid.
#include <cstring>

#include "editor/grid.h"
#include "editor/keys.h"
#include "editor/screen.h"
#include "ui/console.h"

namespace ternok {

void KeyDefault() {
    if (key < 32 || predsym == 0) return;
    con::textcolor(3);
    unsigned r = CurrentRow();
    if (Cell866(r, MaxX - 1) != ' ') return; // the row is full
    for (unsigned i = MaxX - 1; i > XPos; --i) {
        Cell866(r, i) = Cell866(r, i - 1);
        con::gotoxy(i + ZeroX, YPos + ZeroY);
        con::cprintf("%c", Cell866(r, i));
    }
    Cell866(r, XPos) = static_cast<uint8_t>(key);
    con::gotoxy(XPos + ZeroX, YPos + ZeroY);
    con::cprintf("%c", Cell866(r, XPos));
    if (XPos < MaxX - 1) ++XPos;
}

namespace {

// Column of the first non-space of row r, 0 for a blank row.
unsigned Indentation(unsigned r) {
    for (unsigned c = 0; c < MaxX; ++c)
        if (Cell866(r, c) != ' ') return c;
    return 0;
}

// Moves rows r+1..106 down by one, blanks row r+1 and moves the tail of row r
// from the cursor on into it, starting at column 0.
void OpenRowBelow(unsigned r) {
    for (unsigned i = MAX - 2; i >= r + 1; --i)
        std::memcpy(&Cell866(i + 1, 0), &Cell866(i, 0), MaxX);
    std::memset(&Cell866(r + 1, 0), ' ', MaxX);
    for (unsigned i = XPos; i < MaxX; ++i) {
        Cell866(r + 1, i - XPos) = Cell866(r, i);
        Cell866(r, i) = ' ';
    }
}

} // namespace

void KeyEnter() {
    unsigned r = CurrentRow();
    unsigned pt = Indentation(r);
    if (zerostring(MAX - 1) == 0) return; // no free row at the end of the grid
    if (r < MAX - 1) OpenRowBelow(r);
    XPos = static_cast<uint8_t>(pt);
    KeyDown();
    showprogramtext();
}

} // namespace ternok
