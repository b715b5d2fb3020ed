// Compile and Run: the translator tools and the produced program run on the
// environment's screen and keyboard.
#pragma once

namespace ternok {

void PointCompile();
void PointRun();

} // namespace ternok
