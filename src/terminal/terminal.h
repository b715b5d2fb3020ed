// The real terminal: a Backend that shows the CP866 cells with their
// colours through a writer of its own (ncurses only sets the terminal up,
// answers its terminfo and gives it back), decodes the terminal's keys into
// one- or two-code form and always gives the terminal back in the state it
// was found.
//
// In: the screen image at each present, the bytes the terminal sends, the
// signals of a resize, a stop and an end. Out: the bytes that bring the
// terminal from what it shows to that image (terminal_screen.h), in its own
// character set; key codes and pasted text; the terminal restored however
// the process ends. Only main.cpp opens it.
#pragma once

#include <memory>

#include "shared/backend.h"

namespace ternok {

// True when standard input and output are both terminals.
bool StdioIsTerminal();

// Takes over the terminal (full screen, raw keys) until the backend ends the
// process or is destroyed; nullptr, the terminal left as it was, when its
// type (TERM) is unknown or cannot place the cursor.
std::unique_ptr<Backend> OpenTerminalBackend();

} // namespace ternok
