// Start-up and the main loop: draw the block cursor and the position
// indicator, read one key, hand it to its handler, for ever.
//
// In: the keys and pastes from the console. Out: each to its handler, its
// command (a menu item, by its Command) or the editor's paste; the block
// cursor and the position indicator drawn before each key, with the text's
// colours put back for the handlers.
#pragma once

#include <cstdint>

namespace ternok {

// Brings every piece of the program's state to its value at start.
void ResetAllState();

// Start-up, then the main loop. Returns only when the backend stops it.
void RunTernok();

// The loop alone, on the state as it stands (RunTernok without start-up).
void MainLoop();

} // namespace ternok
