/*
 * Runs the resets of four modules; afterwards file calls are real and no text counts as saved.
 */
#include "commands/commands.h"
#include "commands/emergency_save.h"
#include "commands/unsaved_text.h"
#include "system/file_ops.h"
#include "ui/window.h"

namespace ternok {

void ResetCommands() {
    ResetWindow();
    ResetFileOps();
    ResetEmergencySave();
    ResetUnsavedText();
}

} // namespace ternok
