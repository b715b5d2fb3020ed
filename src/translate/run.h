// Run: the program that the last Compile named runs on the environment's
// screen and keyboard.
#pragma once

namespace ternok {

void PointRun();

} // namespace ternok
