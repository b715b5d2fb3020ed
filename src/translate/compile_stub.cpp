// Placeholders until Compile and Run are built.
#include "translate/compile.h"

namespace ternok {

void PointCompile() {}
void PointRun() {}

} // namespace ternok
