// The grid edits that typing and pasting share. They change the grid and the
// cursor only; the caller draws what changed.
#pragma once

#include <cstdint>

namespace ternok {

// Pushes the cursor row right from the cursor and stores ch there; the
// cursor moves on unless it stands in the last column. False, with nothing
// changed, when the row is full (its last cell holds a character).
bool InsertAtCursor(uint8_t ch);

// Opens a row below the cursor row, moves the row's tail from the cursor on
// into it (from its column 0) and puts the cursor on it in `column`. False,
// with nothing changed, while the last grid row holds text.
bool SplitAtCursor(unsigned column);

// The cursor one row down; past the last visible row the view scrolls, and
// on the last grid row the cursor stays. True when the view scrolled.
bool StepCursorDown();

} // namespace ternok
