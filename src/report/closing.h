// The closing lines of a screen that Compile, Run or the error report of a
// Compile took over: a message and a key prompt below what the screen shows,
// then the wait for a key.
#pragma once

#include "shared/colours.h"

namespace ternok {

// Two blank lines, `message` in `color`, on the next line `prompt`, then one
// whole key (KeyWait). The line breaks go as plain output, which keeps the
// colours of the screen.
void ShowClosing(Colour color, const char* message, const char* prompt);

} // namespace ternok
