// Compile: the grid goes through the three translator tools, which run on
// the environment's screen and keyboard.
#pragma once

namespace ternok {

void PointCompile();

} // namespace ternok
