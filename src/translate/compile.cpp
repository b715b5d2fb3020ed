// Compile: the tools run one after another on the shared screen, and the
// first failure is reported below whatever they printed.
#include "translate/compile.h"

#include "editor/screen.h"
#include "report/errors.h"
#include "translate/tool_pipeline.h"
#include "ui/console.h"
#include "ui/draw.h"

namespace ternok {

void PointCompile() {
    con::textbackground(Black);
    con::textcolor(LightBlue);
    con::clrscr();
    CoMo = 1;
    con::textcolor(Red);
    center(2, "Компиляция"_cp);
    ToolEnd failed;
    if (int16_t error = RunTools(Stage::Compile, failed); error != 0)
        return ErrorManager(error, CompileFailed, failed);
    ShowClosing(CompileSucceeded);
    showscreen();
    CoMo = 0;
}

} // namespace ternok
