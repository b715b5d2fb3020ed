// Starting a program and waiting for it, as Compile and Run do.
//
// term/ is the child terminal. In: the program's output from its
// pseudo-terminal and the keys typed while it runs. Out: its screen drawn on
// the console's (through libvterm, filtered before it), the keys sent to it
// as a terminal would, its output kept in a file for Run, and its status.
#pragma once

#include <cstdint>

#include "system/child_process.h"

namespace ternok {

constexpr int P_WAIT = 0; // the only mode: wait until the program ends

// Starts the file named exactly `path` on the shared console with the
// arguments arg0, ... up to a null pointer (arg0 in the place of the
// program's own name) and waits for it. Returns its exit status (128 + the
// signal that killed it), or -1 when it cannot be started, with errno 2 for
// a file not found, 8 for memory and another number for any other cause
// (see MapStartError).
int16_t spawnl(int mode, const char* path, const char* arg0, ...) __attribute__((sentinel));

// How the program of the last spawnl ended, beyond its status: the signal
// that ended it and whether that was the editor's kill after Ctrl-C. A
// start that failed gives status -1 and no signal.
const ChildEnd& LastProgramEnd();

} // namespace ternok
