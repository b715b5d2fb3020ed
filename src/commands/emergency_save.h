// When the terminal goes away or the process is told to end, the text in
// the grid is written beside the current file, so nothing typed is lost.
#pragma once

namespace ternok {

// Most names tried after NAME.save: NAME.save.1 up to NAME.save.99.
constexpr int MaxSaveSuffix = 99;

// Writes a non-blank grid in the program text file format to the first of
// ProgramFileName + ".save", ".save.1", ... that does not exist yet. Returns
// a line for standard error saying where the text went or that it could not
// be saved, or nullptr for a blank grid. Async-signal-safe: runs in the
// handler of the ending signals.
const char* EmergencySave();

} // namespace ternok
