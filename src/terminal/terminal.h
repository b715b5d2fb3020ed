// The real terminal: a Backend that shows the CP866 cells with their
// colours through a writer of its own (ncurses only sets the terminal up,
// answers its terminfo and gives it back), decodes the terminal's keys into
// one- or two-code form and always gives the terminal back in the state it
// was found.
#pragma once

#include <memory>

#include "shared/backend.h"

namespace ternok {

// True when standard input and output are both terminals.
bool StdioIsTerminal();

// Takes over the terminal (full screen, raw keys) until the backend ends the
// process or is destroyed.
std::unique_ptr<Backend> OpenTerminalBackend();

} // namespace ternok
