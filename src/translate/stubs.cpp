// Placeholders until error reporting, Compile and Run are built.
#include "translate/compile.h"
#include "translate/errors.h"

namespace ternok {

int16_t CoMo;

void ErrorManager(int16_t) {}
void ResetErrors() { CoMo = 0; }
void PointCompile() {}
void PointRun() {}

} // namespace ternok
