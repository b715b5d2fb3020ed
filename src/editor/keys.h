// The key handlers of the editor. Each is entered with the text's colours
// in force (TextColour on TextBackground, editor/screen.h), changes the grid
// and the cursor, and repaints what it changed.
#pragma once

namespace ternok {

void KeyRight();
void KeyLeft();
void KeyUp();
void KeyDown();
void KeyDefault(); // inserts the typed character at the cursor
void KeyEnter();   // splits the row at the cursor
void KeyBackSpace();

} // namespace ternok
