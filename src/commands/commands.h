// The menu commands that work on the program text as a whole and the
// windows that only show something.
#pragma once

namespace ternok {

void PointReadMe();
void PointNew();
void PointRead();
void PointSave();
void PointHelp();
void PointQuit(); // returns only when the user does not confirm

// Brings the commands' state to its value at start.
void ResetCommands();

} // namespace ternok
