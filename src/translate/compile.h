// Compile: the grid goes through the three translator tools, which run on
// the environment's screen and keyboard.
//
// In: the grid and the program's name. Out: the tools' files, the
// executable and its name in ComFileName (tool_pipeline.h), and a closing
// screen, of success or of the first failure's report, before the editor
// screen comes back.
#pragma once

#include "report/closing.h"
#include "shared/cp866.h"

namespace ternok {

// The closing lines of a Compile that succeeded, and of one whose error
// report they end.
constexpr Closing CompileSucceeded{Yellow, " Компиляция закончилась успешно."_cp,
                                   " Hажмите любую клавишу ..."_cp};
constexpr Closing CompileFailed{Red, " Компиляция невозможна."_cp, " Hажмите любую клавишу ..."_cp};

void PointCompile();

} // namespace ternok
