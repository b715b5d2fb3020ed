// The menu commands that work on the program text as a whole and the
// windows that only show something.
//
// In: the menu item the main loop runs, the keys of its windows and
// prompt, the files it reads. Out: the grid replaced or written out, the
// file names, windows drawn and closed, failures to the error report, and
// copies of the texts it throws away (and of the text when a signal ends
// the editor).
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
