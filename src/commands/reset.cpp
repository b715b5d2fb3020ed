/*
 * Resets window, file-call and emergency-save state together, as one step of ResetAllState.
 */
#include "commands/commands.h"
#include "commands/emergency_save.h"
#include "platform/file_ops.h"
#include "ui/window.h"

namespace ternok {

void ResetCommands() {
    ResetWindow();
    ResetFileOps();
    ResetEmergencySave();
}

} // namespace ternok
