// Run: the executable that the last Compile named runs on a cleared screen;
// its closing lines follow wherever it left the cursor. What it prints is
// kept in NAME.out beside it too, the screen having no scroll-back.
#include "translate/run.h"

#include <cstring>
#include <string>

#include "editor/screen.h"
#include "report/closing.h"
#include "report/errors.h"
#include "shared/cp866.h"
#include "shared/file_names.h"
#include "term/output_file.h"
#include "term/spawn.h"
#include "ui/console.h"

namespace ternok {

namespace {

constexpr Closing RunEnded{Yellow, "                       Программа завершила свою работу."_cp,
                           "                            Нажмите любую клавишу ..."_cp};

// Before those lines when the editor itself ended the program (a Ctrl-C
// once more, or one while it was stopped), which they alone would not say.
const char* const StoppedByEditor =
    "                       Программа остановлена редактором (Ctrl+C)."_cp;

void TellStoppedByEditor() {
    con::textcolor(Yellow);
    con::printf("\n\n");
    con::cprintf("%s", StoppedByEditor);
}

} // namespace

void PointRun() {
    con::textbackground(Black);
    con::textcolor(White);
    con::clrscr();
    KeepOutputIn((std::string(ComFileName) + ".out").c_str());
    int16_t error = spawnl(P_WAIT, ComFileName, "  ", nullptr);
    EndKeepingOutput(error != -1);
    if (error == -1) {
        std::strcpy(WorkFileName, ComFileName);
        return ErrorManager(1);
    }
    if (LastProgramEnd().killed) TellStoppedByEditor();
    ShowClosing(RunEnded);
    showscreen();
}

} // namespace ternok
