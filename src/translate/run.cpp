// Run: the executable that the last Compile named runs on a cleared screen;
// its closing lines follow wherever it left the cursor.
#include "translate/run.h"

#include <cstring>

#include "editor/screen.h"
#include "platform/cp866.h"
#include "term/spawn.h"
#include "translate/closing.h"
#include "translate/errors.h"
#include "ui/console.h"
#include "ui/filenames.h"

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
    ShowClosing(14, "                       Программа завершила свою работу."_cp,
                "                            Нажмите любую клавишу ..."_cp);
    showscreen();
}

} // namespace ternok
