// Placeholder until error reporting is built.
#include "translate/errors.h"

namespace ternok {

int16_t CoMo;

void ErrorManager(int16_t) {}
void ResetErrors() { CoMo = 0; }

} // namespace ternok
