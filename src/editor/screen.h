// The editor screen: title frame with the menu bar, text frame with the file
// name and the 18 visible rows, and the hint line.
#pragma once

#include "shared/colours.h"

namespace ternok {

// The colours of the program text. showprogramtext draws it in them; the
// key handlers are entered with them in force and repaint the cells they
// change in whatever is in force (editor/keys.h), so the main loop puts
// them back before each key.
constexpr Colour TextColour = Cyan, TextBackground = Black;

// Draws the whole editor screen (all but the block cursor and the position
// indicator, which the main loop draws). Leaves the text's colours.
void showscreen();

// Redraws the 18 x 78 cells of the text area from the grid. Leaves the
// text's colours.
void showprogramtext();

} // namespace ternok
