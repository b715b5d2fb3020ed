// Run: the executable that the last Compile named runs on a cleared screen;
// its closing lines follow wherever it left the cursor. What it prints is
// kept in NAME.out beside it too, the screen having no scroll-back.
#include "translate/run.h"

#include <csignal>
#include <cstring>
#include <string>

#include "editor/screen.h"
#include "report/closing.h"
#include "report/errors.h"
#include "report/signal_words.h"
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

// A program from a student's own compiler may die of a fault; "finished"
// alone would read as success. A Ctrl-C the student gave needs no words.
void TellEndedBySignal(const ChildEnd& end) {
    std::string line = "                       Программа завершена сигналом "_cp;
    line += std::to_string(end.signal);
    if (std::string name = SignalName(end.signal); !name.empty()) {
        line += " (";
        line += name;
        line += ')';
    }
    const char* meaning = SignalMeaning(end);
    line += meaning != nullptr ? ':' : '.';
    con::textcolor(Yellow);
    con::printf("\n\n");
    con::cprintf("%s", line.c_str());
    if (meaning == nullptr) return;
    con::printf("\n");
    con::cprintf("%*s%s", static_cast<int>((80 - std::strlen(meaning)) / 2), "", meaning);
}

void TellHowItEnded(const ChildEnd& end) {
    if (end.killed) return TellStoppedByEditor();
    if (end.signal != 0 && end.signal != SIGINT) TellEndedBySignal(end);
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
    TellHowItEnded(LastProgramEnd());
    ShowClosing(RunEnded);
    showscreen();
}

} // namespace ternok
