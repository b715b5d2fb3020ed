// ternok: a text-mode programming environment for a small teaching language.
#include <cstdlib>

#include "app/arguments.h"
#include "app/mainloop.h"
#include "commands/emergency_save.h"
#include "terminal/terminal.h"
#include "terminal/terminal_signals.h"
#include "ui/console.h"

// Leaves early on arguments or an unusable terminal, then connects console, state and emergency
// save before RunTernok.
int main(int argc, char** argv) {
    using namespace ternok;
    // Presence is tested, not value: a status of 0 also ends the program here.
    if (auto status = HandleArguments(argc, argv)) return *status;
    if (!StdioIsTerminal()) {
        SayNoTerminal();
        return 1;
    }
    SetSignalSaveHook(EmergencySave);
    auto backend = OpenTerminalBackend();
    if (!backend) {
        SayNoTerminalType(std::getenv("TERM"));
        return 1;
    }
    // The console gets a plain pointer; main keeps ownership until RunTernok has returned.
    con::attach(backend.get());
    ResetAllState();
    PrepareEmergencySave();
    con::on_key_wait(KeepTextForEmergency);
    RunTernok();
    return 0;
}
