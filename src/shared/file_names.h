// The file names the whole program shares: the current program file, the
// name the prompt edits and the error reports print, and the executable
// that the last Compile named. NUL-terminated, 80 bytes each.
#pragma once

namespace ternok {

constexpr int FileNameSize = 80;

extern char ProgramFileName[FileNameSize]; // "Zero.tnk" at start and after New
extern char WorkFileName[FileNameSize];    // scratch name: prompt result, reported name
extern char ComFileName[FileNameSize];     // empty until a Compile names it

void ResetFileNames();

} // namespace ternok
