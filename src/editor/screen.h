// The editor screen: title frame with the menu bar, text frame with the file
// name and the 18 visible rows, and the hint line.
#pragma once

namespace ternok {

// Draws the whole editor screen (all but the block cursor and the position
// indicator, which the main loop draws). Leaves cyan on black.
void showscreen();

// Redraws the 18 x 78 cells of the text area from the grid. Leaves cyan on black.
void showprogramtext();

} // namespace ternok
