// The one error reporter: a numbered error screen with a Russian
// explanation, its key waits, then the editor screen again.
#pragma once

#include <cstdint>

namespace ternok {

extern int16_t CoMo; // 1 while a Compile runs: reports continue below its screen

// Reports ErrorCode; reads errno for the codes 1, -1 and 459 and
// WorkFileName for the codes that name a file. Returns with CoMo 0 and the editor screen drawn.
void ErrorManager(int16_t ErrorCode);

void ResetErrors();

} // namespace ternok
