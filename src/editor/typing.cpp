// Typing: a printable character is inserted at the cursor and pushes the
// rest of the row right; Enter splits the row and moves to the new one at
// the indentation of the row it split. Nothing is ever pushed out of the grid.
#include <cstring>

#include "editor/edits.h"
#include "editor/grid.h"
#include "editor/keys.h"
#include "editor/screen.h"
#include "ui/console.h"

namespace ternok {

// ---- The edits -----------------------------------------------------------------

bool InsertAtCursor(uint8_t ch) {
    unsigned r = CurrentRow();
    if (Cell866(r, MaxX - 1) != ' ') return false; // the row is full
    if (XPos < MaxX - 1) std::memmove(&Cell866(r, XPos + 1u), &Cell866(r, XPos), MaxX - 1u - XPos);
    Cell866(r, XPos) = ch;
    if (XPos < MaxX - 1) ++XPos;
    return true;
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

bool SplitAtCursor(unsigned column) {
    if (zerostring(MAX - 1) == 0) return false; // no free row at the end of the grid
    unsigned r = CurrentRow();
    if (r < MAX - 1) OpenRowBelow(r);
    XPos = static_cast<uint8_t>(column);
    StepCursorDown();
    return true;
}

// ---- The keys --------------------------------------------------------------------

// The cells from the end of the row back to the cursor are repainted one at
// a time, right to left.
void KeyDefault() {
    if (key < 32 || predsym == 0) return;
    con::textcolor(TextColour);
    unsigned x = XPos;
    if (!InsertAtCursor(static_cast<uint8_t>(key))) return;
    unsigned r = CurrentRow();
    for (unsigned i = MaxX; i-- > x;) {
        con::gotoxy(i + ZeroX, YPos + ZeroY);
        con::cprintf("%c", Cell866(r, i));
    }
}

// The whole text area is redrawn, which also takes the block cursor off the
// row that was split.
void KeyEnter() {
    if (SplitAtCursor(Indentation(CurrentRow()))) showprogramtext();
}

} // namespace ternok
