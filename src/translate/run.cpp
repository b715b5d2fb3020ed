// Run: the executable that the last Compile named runs on a cleared screen;
// its closing lines follow wherever it left the cursor.
#include <cstring>

#include "editor/screen.h"
#include "platform/cp866.h"
#include "translate/compile.h"
#include "translate/errors.h"
#include "translate/spawn.h"
#include "ui/console.h"
#include "ui/filenames.h"
#include "ui/window.h"

namespace ternok {

void PointRun() {
    con::textbackground(0);
    con::textcolor(15);
    con::clrscr();
    int16_t error = spawnl(P_WAIT, ComFileName, "  ", nullptr);
    if (error == -1) {
        std::strcpy(WorkFileName, ComFileName);
        return ErrorManager(1);
    }
    con::textcolor(14);
    con::printf("\n\n");
    con::cprintf("%s", "                       Программа завершила свою работу."_cp);
    con::printf("\n");
    con::cprintf("%s", "                            Нажмите любую клавишу ..."_cp);
    KeyWait();
    showscreen();
}

} // namespace ternok
