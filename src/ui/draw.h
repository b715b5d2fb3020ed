// Drawing primitives on screen coordinates: centred text, double frames,
// the hint line on row 24 and filled rectangles.
#pragma once

#include <cstdint>

namespace ternok {

void center(int16_t y, const char* str);
void showframe(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color);
void showbottomline(const char* str);
void fillwindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color);

} // namespace ternok
