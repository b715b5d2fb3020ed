#include "commands/commands.h"
#include "commands/textfile.h"
#include "ui/window.h"

namespace ternok {

void ResetCommands() {
    ResetWindow();
    ResetFileOps();
}

} // namespace ternok
