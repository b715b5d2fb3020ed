// Placeholders until the commands are built.
#include "commands/commands.h"

namespace ternok {

void PointReadMe() {}
void PointNew() {}
void PointRead() {}
void PointSave() {}
void PointHelp() {}
void PointQuit() {}
void ResetCommands() {}

} // namespace ternok
