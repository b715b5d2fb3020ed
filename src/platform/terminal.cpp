// Placeholder until the terminal backend is built.
#include "platform/terminal.h"

#include <unistd.h>

#include <cstdlib>

namespace ternok {

bool StdioIsTerminal() { return isatty(0) && isatty(1); }

std::unique_ptr<Backend> OpenTerminalBackend() { std::abort(); }

void SetSignalSaveHook(SignalSaveHook) {}

} // namespace ternok
