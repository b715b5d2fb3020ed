// The real terminal: a Backend over ncursesw that shows CP866 cells with
// their colours, decodes the terminal's keys into one- or two-code form and
// always gives the terminal back in the state it was found.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace ternok {

// True when standard input and output are both terminals.
bool StdioIsTerminal();

// Takes over the terminal (full screen, raw keys) until the backend ends the
// process or is destroyed.
std::unique_ptr<Backend> OpenTerminalBackend();

// Called once from the handler of a signal that ends the process (a crash
// included) before the terminal is restored. It may only use
// async-signal-safe calls. Returns a message for standard error (or
// nullptr), printed after the terminal is restored.
using SignalSaveHook = const char* (*)();
void SetSignalSaveHook(SignalSaveHook hook);

} // namespace ternok
