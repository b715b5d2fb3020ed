#include "app/mainloop.h"

#include <string>

#include "commands/commands.h"
#include "editor/grid.h"
#include "editor/keys.h"
#include "editor/paste.h"
#include "editor/screen.h"
#include "report/errors.h"
#include "shared/file_names.h"
#include "shared/key_codes.h"
#include "translate/compile.h"
#include "translate/run.h"
#include "ui/console.h"
#include "ui/menu.h"

namespace ternok {

void ResetAllState() {
    con::reset();
    ResetGrid();
    ResetFileNames();
    ResetMenu();
    ResetCommands();
    ResetErrors();
}

// ---- Dispatch ---------------------------------------------------------------

namespace {

// The position indicator's colour, on black.
constexpr Colour IndicatorColour = Cyan;

// What each command of the menu runs (a switch without default: a command
// added to the menu does not build until it runs something).
void RunCommand(Command command) {
    switch (command) {
    case Command::ReadMe: return PointReadMe();
    case Command::New: return PointNew();
    case Command::Read: return PointRead();
    case Command::Save: return PointSave();
    case Command::Compile: return PointCompile();
    case Command::Run: return PointRun();
    case Command::Help: return PointHelp();
    case Command::Exit: return PointQuit();
    }
}

// The command of menu item NumberPoint: nothing for -1 or an unknown item.
void RunMenuCommand(int16_t NumberPoint) {
    if (NumberPoint >= 0 && NumberPoint < AmountPoint) RunCommand(MenuItems[NumberPoint].command);
}

void DispatchKey() {
    switch (key) {
    case ascii::Backspace: KeyBackSpace(); return;
    case ascii::Tab: RunMenuCommand(workwithmenu()); return;
    case ascii::Enter: KeyEnter(); return;
    default: break;
    }
    if (predsym == 0) {
        switch (key) {
        case scan::Up: KeyUp(); return;
        case scan::Left: KeyLeft(); return;
        case scan::Right: KeyRight(); return;
        case scan::Down: KeyDown(); return;
        default: break;
        }
    }
    KeyDefault();
}

// The block cursor is a blank on the background White, which shows light
// grey; the indicator stands on the text frame's bottom border.
void ShowCursorAndPosition() {
    con::gotoxy(ZeroX + XPos, ZeroY + YPos);
    con::textbackground(White);
    con::cprintf("%c", Cursor);
    con::textcolor(IndicatorColour);
    con::textbackground(Black);
    con::gotoxy(4, 23);
    con::cprintf(" %03d:%03d ", XPos + 1, NumberFirstLine + YPos + 1);
    // Whatever a command or the indicator drew in, the key handlers are
    // entered with the text's colours in force, since they repaint the
    // cells they change without setting any (editor/keys.h).
    con::textcolor(TextColour);
    con::textbackground(TextBackground);
}

// One whole key into key and predsym; an extended key whose scan code is 0
// is skipped. False when a paste came instead, its text in `pasted`: it
// goes to the editor as text and never passes for keys.
bool ReadKey(std::string& pasted) {
    do {
        predsym = 1;
        int code = con::getinput(pasted);
        if (code == PastedInput) return false;
        key = static_cast<int8_t>(code);
        if (key == 0) {
            key = static_cast<int8_t>(con::getch());
            predsym = 0;
        }
    } while (key == 0);
    return true;
}

} // namespace

// ---- Start-up and the loop ------------------------------------------------------

void RunTernok() {
    con::_setcursortype(0);
    FillGridWithSpaces();
    showscreen();
    MainLoop();
}

void MainLoop() {
    std::string pasted;
    for (;;) {
        ShowCursorAndPosition();
        if (ReadKey(pasted))
            DispatchKey();
        else
            PasteText(pasted);
    }
}

} // namespace ternok
