// Compile: the grid goes through the three translator tools, which run on
// the environment's screen and keyboard.
#pragma once

namespace ternok {

// The lock file beside the compile files, and how long a Compile waits for
// another editor's Compile in the same folder before it gives up (459).
constexpr const char* CompileLockName = "Compile.lock";
constexpr int CompileLockWaitMs = 10000;

void PointCompile();

} // namespace ternok
