// The words for a program that a signal ended: the signal's name and what
// it most likely means, for a student whose own translator tool ended so
// (the reference tools never do).
#pragma once

#include <string>

#include "system/child_process.h"

namespace ternok {

// "SIGSEGV" and the like; "" for a number the system has no name for.
std::string SignalName(int signal);

// What the end means, in CP866 with its full stop; nullptr for a signal
// that has no words of its own here.
const char* SignalMeaning(const ChildEnd& end);

} // namespace ternok
