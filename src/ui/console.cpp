// The console services over the virtual screen. One cursor is shared by the
// coloured output (cprintf, putch), the plain output (printf) and the
// hardware cursor, as on a DOS text console.
#include "ui/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ternok::con {

// ---- State ---------------------------------------------------------------

namespace {

struct Console {
    ScreenImage image; // the cells and the hardware cursor
    int win_x1 = 1, win_y1 = 1, win_x2 = ScreenWidth, win_y2 = ScreenHeight;
    int x = 1, y = 1; // the shared cursor, screen coordinates
    uint8_t attr = MakeAttr(7, 0);
    Backend* backend = nullptr;
};

Console C;

Cell Blank(uint8_t attr) { return Cell{' ', attr}; }

} // namespace

void attach(Backend* backend) { C.backend = backend; }
Backend* attached() { return C.backend; }

void reset() {
    Backend* backend = C.backend;
    C = Console{};
    C.backend = backend;
    for (auto& row : C.image.cells)
        for (auto& cell : row) cell = Blank(C.attr);
    C.image.cursor_visible = true;
}

const ScreenImage& screen() { return C.image; }
ScreenImage& mutable_screen() { return C.image; }

// ---- Window and cursor ---------------------------------------------------

void window(int x1, int y1, int x2, int y2) {
    if (x1 < 1 || x1 > x2 || x2 > ScreenWidth || y1 < 1 || y1 > y2 || y2 > ScreenHeight) return;
    C.win_x1 = x1;
    C.win_y1 = y1;
    C.win_x2 = x2;
    C.win_y2 = y2;
    C.x = x1;
    C.y = y1;
}

void gotoxy(int x, int y) {
    int sx = C.win_x1 + x - 1, sy = C.win_y1 + y - 1;
    if (x < 1 || y < 1 || sx > C.win_x2 || sy > C.win_y2) return;
    C.x = sx;
    C.y = sy;
}

int screen_x() { return C.x; }
int screen_y() { return C.y; }
uint8_t attribute() { return C.attr; }

void set_screen_cursor(int x, int y) {
    if (x < 1 || x > ScreenWidth || y < 1 || y > ScreenHeight) return;
    C.x = x;
    C.y = y;
}

// ---- Colours and clearing ----------------------------------------------

void textcolor(int color) { C.attr = static_cast<uint8_t>((C.attr & 0x70) | (color & 0x0f)); }

void textbackground(int color) {
    C.attr = static_cast<uint8_t>((C.attr & 0x0f) | ((color % 8) << 4));
}

void clrscr() {
    for (int y = C.win_y1; y <= C.win_y2; ++y)
        for (int x = C.win_x1; x <= C.win_x2; ++x) C.image.at(x, y) = Blank(C.attr);
    C.x = C.win_x1;
    C.y = C.win_y1;
}

// ---- Coloured output: inside the window, in the current attribute --------

namespace {

void ScrollWindow() {
    for (int y = C.win_y1; y < C.win_y2; ++y)
        for (int x = C.win_x1; x <= C.win_x2; ++x) C.image.at(x, y) = C.image.at(x, y + 1);
    for (int x = C.win_x1; x <= C.win_x2; ++x) C.image.at(x, C.win_y2) = Blank(C.attr);
}

void WindowChar(uint8_t ch) {
    C.image.at(C.x, C.y) = Cell{ch, C.attr};
    if (++C.x <= C.win_x2) return;
    C.x = C.win_x1;
    if (++C.y <= C.win_y2) return;
    C.y = C.win_y2;
    ScrollWindow();
}

// Formats and hands each byte to `emit`; a "%c" of any code, NUL included,
// is one byte. Longer results are cut at the buffer, far beyond a screen.
void Emit(void (*emit)(uint8_t), const char* format, va_list args) {
    char buf[512];
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    if (n < 0) return;
    if (n >= static_cast<int>(sizeof buf)) n = sizeof buf - 1;
    for (int i = 0; i < n; ++i) emit(static_cast<uint8_t>(buf[i]));
}

} // namespace

void cprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(WindowChar, format, args);
    va_end(args);
}

void putch(int ch) { WindowChar(static_cast<uint8_t>(ch)); }

// ---- Plain output: whole screen, attributes kept -------------------------

namespace {

void ScrollScreen(uint8_t attr) {
    std::memmove(&C.image.cells[0], &C.image.cells[1],
                 sizeof(C.image.cells[0]) * (ScreenHeight - 1));
    for (auto& cell : C.image.cells[ScreenHeight - 1]) cell = Blank(attr);
}

// The row that scrolls in takes the colours of the cell the cursor leaves,
// so plain text goes on in the colours of the screen it is written on.
void NextLine() {
    uint8_t attr = C.image.at(C.x <= ScreenWidth ? C.x : ScreenWidth, C.y).attr;
    C.x = 1;
    if (++C.y <= ScreenHeight) return;
    C.y = ScreenHeight;
    ScrollScreen(attr);
}

void PlainChar(uint8_t ch) {
    if (ch == '\n') return NextLine();
    if (ch == '\r') {
        C.x = 1;
        return;
    }
    C.image.at(C.x, C.y).ch = ch;
    if (++C.x > ScreenWidth) NextLine();
}

} // namespace

void printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(PlainChar, format, args);
    va_end(args);
}

// ---- Saving and restoring rectangles -------------------------------------

namespace {

bool OnScreen(int x1, int y1, int x2, int y2) {
    return x1 >= 1 && x1 <= x2 && x2 <= ScreenWidth && y1 >= 1 && y1 <= y2 && y2 <= ScreenHeight;
}

} // namespace

void gettext(int x1, int y1, int x2, int y2, uint8_t* buf) {
    if (!OnScreen(x1, y1, x2, y2)) return;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            *buf++ = C.image.at(x, y).ch;
            *buf++ = C.image.at(x, y).attr;
        }
}

void puttext(int x1, int y1, int x2, int y2, const uint8_t* buf) {
    if (!OnScreen(x1, y1, x2, y2)) return;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            C.image.at(x, y) = Cell{buf[0], buf[1]};
            buf += 2;
        }
}

// ---- Keys, cursor shape, the end -------------------------------------------

void present() {
    C.image.cursor_x = C.x;
    C.image.cursor_y = C.y;
    C.backend->present(C.image);
}

namespace {
void (*KeyWaitHook)() = nullptr; // outlives reset, like the backend
} // namespace

void on_key_wait(void (*hook)()) { KeyWaitHook = hook; }

int getch() {
    if (KeyWaitHook) KeyWaitHook();
    present();
    return C.backend->readkey();
}

int getinput(std::string& pasted) {
    if (KeyWaitHook) KeyWaitHook();
    present();
    return C.backend->readinput(pasted);
}

void repaint_all() { C.backend->invalidate(); }

void _setcursortype(int type) { C.image.cursor_visible = type != 0; }

void terminate(int status) {
    C.backend->terminate(status);
    std::abort(); // a backend never returns from terminate
}

} // namespace ternok::con
