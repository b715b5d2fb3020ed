// The arrow keys: one cell at a time, scrolling the view by one row past the
// top or bottom of the text area. They never change the grid.
#include "editor/edits.h"
#include "editor/grid.h"
#include "editor/keys.h"
#include "editor/screen.h"
#include "ui/console.h"

namespace ternok {

namespace {

// Removes the block cursor by writing the cell's own character back.
void RepaintCursorCell() {
    con::gotoxy(ZeroX + XPos, ZeroY + YPos);
    con::cprintf("%c", Cell866(CurrentRow(), XPos));
}

} // namespace

void KeyRight() {
    RepaintCursorCell();
    if (XPos < MaxX - 1) ++XPos;
}

void KeyLeft() {
    RepaintCursorCell();
    if (XPos > 0) --XPos;
}

void KeyUp() {
    RepaintCursorCell();
    if (YPos > 0) {
        --YPos;
    } else if (NumberFirstLine > 0) {
        --NumberFirstLine;
        showprogramtext();
    }
}

bool StepCursorDown() {
    if (YPos < MaxY - 1) {
        ++YPos;
    } else if (CurrentRow() < MAX - 1) {
        ++NumberFirstLine;
        return true;
    }
    return false;
}

void KeyDown() {
    RepaintCursorCell();
    if (StepCursorDown()) showprogramtext();
}

} // namespace ternok
