// The file-name prompt of Read and Save: a window in which the current file
// name is edited at its end, then confirmed or cancelled.
#pragma once

namespace ternok {

// Longest name that can be typed.
constexpr int MaxTypedName = 36;

// Runs the prompt under `title`, starting from ProgramFileName. True when
// the user confirmed with Enter; the name as edited is in WorkFileName.
bool inputfilename(const char* title);

} // namespace ternok
