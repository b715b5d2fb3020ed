/*
 * Draws centred text, frames and fills through the console's shared cursor, colours and text
 * window, so positions are screen coordinates only while that window is the full screen.
 */
#include "ui/draw.h"

#include <cstring>

#include "ui/console.h"

namespace ternok {

// Box-drawing codes of CP866.
constexpr int TopLeft = 201, Horizontal = 205, TopRight = 187, Vertical = 186, BottomLeft = 200,
              BottomRight = 188;
constexpr int RightMarker = 16, LeftMarker = 17; // ► and ◄

void center(int16_t y, const char* str) {
    // One byte is one column: 8 bytes start at 40 - 4 = 36 and end at 43.
    con::gotoxy(40 - static_cast<int>(std::strlen(str)) / 2, y);
    con::cprintf("%s", str);
}

namespace {

void FrameRow(int16_t x1, int16_t x2, int16_t y, int left, int right) {
    con::gotoxy(x1, y);
    con::putch(left);
    for (int x = x1 + 1; x <= x2 - 1; ++x) con::putch(Horizontal);
    con::putch(right);
}

} // namespace

// Sets only the text colour; the background is whatever the caller left in force.
void showframe(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color) {
    con::textcolor(color);
    FrameRow(x1, x2, y1, TopLeft, TopRight);
    for (int y = y1 + 1; y <= y2 - 1; ++y) {
        con::gotoxy(x1, y);
        con::putch(Vertical);
        con::gotoxy(x2, y);
        con::putch(Vertical);
    }
    FrameRow(x1, x2, y2, BottomLeft, BottomRight);
}

void showbottomline(const char* str) {
    con::textbackground(Black);
    con::gotoxy(1, 24);
    // Column 80 needs no blank, as LeftMarker overwrites it below.
    for (int i = 0; i < 79; ++i) con::putch(' ');
    con::textcolor(Red);
    con::gotoxy(1, 24);
    con::putch(RightMarker);
    con::gotoxy(80, 24);
    con::putch(LeftMarker);
    con::textcolor(Yellow);
    center(24, str);
}

void fillwindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color) {
    con::textbackground(color);
    con::window(x1, y1, x2, y2);
    con::clrscr();
    // Without this, later gotoxy calls would count from (x1, y1).
    con::window(1, 1, 80, 25);
}

} // namespace ternok
