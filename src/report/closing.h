// The closing lines of a screen that a command took over (Compile, Run, a
// failed Compile's error report): a message and a key prompt below what the
// screen shows, then the wait for a key.
#pragma once

#include "shared/colours.h"

namespace ternok {

struct Closing {
    Colour color;
    const char* message;
    const char* prompt;
};

// Two blank lines, the message in its colour, on the next line the prompt,
// then one whole key (KeyWait). The line breaks go as plain output, which
// keeps the colours of the screen.
void ShowClosing(const Closing& closing);

} // namespace ternok
