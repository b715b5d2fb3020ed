// The console services over the virtual screen. One cursor is shared by the
// coloured output (cprintf, putch), the plain output (printf) and the
// hardware cursor, as on a DOS text console.
#include "ui/console.h"

#include <algorithm>
#include <chrono>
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
    uint8_t attr = MakeAttr(LightGrey, Black);
    Backend* backend = nullptr;
    // Keys taken since the screen was last presented, and when the first of
    // them was.
    bool unshown = false;
    std::chrono::steady_clock::time_point first_unshown;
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

// ---- Rectangles and scrolling -------------------------------------------

namespace {

bool OnScreen(int x1, int y1, int x2, int y2) {
    return x1 >= 1 && x1 <= x2 && x2 <= ScreenWidth && y1 >= 1 && y1 <= y2 && y2 <= ScreenHeight;
}

// A row of blanks four cells at a time: a flood of output brings one in at
// every line.
void BlankRow(Cell (&row)[ScreenWidth], Cell blank) {
    static_assert(sizeof(Cell) == 2 && ScreenWidth % 4 == 0);
    uint16_t one;
    std::memcpy(&one, &blank, sizeof one);
    uint64_t four = one * 0x0001000100010001ull;
    for (int x = 0; x < ScreenWidth; x += 4)
        std::memcpy(static_cast<void*>(&row[x]), &four, sizeof four);
}

// Whole rows [start, end) of the screen (0-based), at the speed a flood of
// output needs: a line feed on the last row is the common case.
void ScrollRows(int start, int end, int rows, Cell blank) {
    Cell(*cells)[ScreenWidth] = C.image.cells;
    int moved = end - start - std::abs(rows);
    if (moved > 0 && rows > 0)
        std::memmove(cells[start], cells[start + rows], sizeof cells[0] * moved);
    if (moved > 0 && rows < 0)
        std::memmove(cells[start - rows], cells[start], sizeof cells[0] * moved);
    int blank_from = rows > 0 ? std::max(start, end - rows) : start;
    int blank_to = rows > 0 ? end : std::min(end, start - rows);
    for (int row = blank_from; row < blank_to; ++row) BlankRow(cells[row], blank);
}

// Each cell is taken from where it moves from before that place is
// overwritten: the walk goes the way the cells move.
void ScrollRect(int x1, int y1, int x2, int y2, int rows, int cols, Cell blank) {
    if (!OnScreen(x1, y1, x2, y2)) return;
    if (cols == 0 && x1 == 1 && x2 == ScreenWidth) return ScrollRows(y1 - 1, y2, rows, blank);
    bool forward = rows > 0 || (rows == 0 && cols > 0);
    for (int i = 0; i <= y2 - y1; ++i) {
        int y = forward ? y1 + i : y2 - i;
        for (int j = 0; j <= x2 - x1; ++j) {
            int x = forward ? x1 + j : x2 - j;
            int from_x = x + cols, from_y = y + rows;
            bool inside = from_x >= x1 && from_x <= x2 && from_y >= y1 && from_y <= y2;
            C.image.at(x, y) = inside ? C.image.at(from_x, from_y) : blank;
        }
    }
}

} // namespace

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

void WindowChar(uint8_t ch) {
    C.image.at(C.x, C.y) = Cell{ch, C.attr};
    if (++C.x <= C.win_x2) return;
    C.x = C.win_x1;
    if (++C.y <= C.win_y2) return;
    C.y = C.win_y2;
    ScrollRect(C.win_x1, C.win_y1, C.win_x2, C.win_y2, 1, 0, Blank(C.attr));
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

// The row that scrolls in takes the colours of the cell the cursor leaves,
// so plain text goes on in the colours of the screen it is written on.
void NextLine() {
    uint8_t attr = C.image.at(C.x <= ScreenWidth ? C.x : ScreenWidth, C.y).attr;
    C.x = 1;
    if (++C.y <= ScreenHeight) return;
    C.y = ScreenHeight;
    ScrollRows(0, ScreenHeight, 1, Blank(attr));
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

// ---- Cells, for a terminal drawing on the screen ---------------------------

namespace {

// A program's output comes here for every character it prints.
bool OnScreen(int x, int y) {
    return static_cast<unsigned>(x - 1) < ScreenWidth &&
           static_cast<unsigned>(y - 1) < ScreenHeight;
}

} // namespace

void put_cell(int x, int y, Cell cell) {
    if (OnScreen(x, y)) C.image.cells[y - 1][x - 1] = cell;
}

void move_cursor(int x, int y) {
    if (!OnScreen(x, y)) return;
    C.x = x;
    C.y = y;
}

void scroll_rect(int x1, int y1, int x2, int y2, int rows, int cols, Cell blank) {
    ScrollRect(x1, y1, x2, y2, rows, cols, blank);
}

// ---- Keys, cursor shape, the end -------------------------------------------

void present() {
    C.image.cursor_x = C.x;
    C.image.cursor_y = C.y;
    C.backend->present(C.image);
    C.unshown = false;
}

namespace {

void (*KeyWaitHook)() = nullptr; // outlives reset, like the backend

// Keys that came together (a paste on a terminal that does not mark it,
// typeahead, a slow link) are each handled in turn, but the screens between
// them, which nobody could see, are not drawn; a steady stream of keys still
// shows a frame this often.
constexpr std::chrono::milliseconds FrameInterval{50};

void PresentUnlessKeysWait(bool keys_only) {
    bool behind = C.unshown && std::chrono::steady_clock::now() - C.first_unshown >= FrameInterval;
    if (!C.unshown || behind || !C.backend->input_pending(keys_only)) present();
}

int Taken(int code) {
    if (!C.unshown) {
        C.unshown = true;
        C.first_unshown = std::chrono::steady_clock::now();
    }
    return code;
}

} // namespace

void on_key_wait(void (*hook)()) { KeyWaitHook = hook; }

int getch() {
    if (KeyWaitHook) KeyWaitHook();
    PresentUnlessKeysWait(true);
    return Taken(C.backend->readkey());
}

int getinput(std::string& pasted) {
    if (KeyWaitHook) KeyWaitHook();
    PresentUnlessKeysWait(false);
    return Taken(C.backend->readinput(pasted));
}

void repaint_all() { C.backend->invalidate(); }

void _setcursortype(int type) { C.image.cursor_visible = type != 0; }

void terminate(int status) {
    C.backend->terminate(status);
    std::abort(); // a backend never returns from terminate
}

} // namespace ternok::con

namespace ternok {

int KeyWait() {
    int first = con::getch();
    if (first == 0) con::getch();
    return first;
}

} // namespace ternok
