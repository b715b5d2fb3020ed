#include "ui/window.h"

#include <cstdlib>

#include "shared/screen_image.h"
#include "ui/console.h"
#include "ui/draw.h"

namespace ternok {

uint8_t* memory = nullptr;

// ---- The saved-screen block ---------------------------------------------------

namespace {

struct Rect {
    int x1, y1, x2, y2;
};

Rect WindowRect(int8_t length, int8_t width) {
    int x1 = 40 - length / 2, y1 = 12 - width / 2;
    return Rect{x1, y1, x1 + length, y1 + width};
}

bool OnScreen(const Rect& r) {
    return r.x1 >= 1 && r.x1 <= r.x2 && r.x2 <= ScreenWidth && r.y1 >= 1 && r.y1 <= r.y2 &&
           r.y2 <= ScreenHeight;
}

// When the heap refuses, the cells go here instead: no caller could do
// anything about a failure, and a window that cannot restore the screen
// beneath it would leave its box over the text.
uint8_t Fallback[ScreenWidth * ScreenHeight * 2];

BlockAllocator Allocate = std::malloc;
std::size_t BlockSize = 0; // so a close with other sizes cannot read past the block

std::size_t BytesOf(const Rect& r) {
    return static_cast<std::size_t>((r.x2 - r.x1 + 1) * (r.y2 - r.y1 + 1) * 2);
}

void GiveBack() {
    if (memory != Fallback) std::free(memory);
    memory = nullptr;
    BlockSize = 0;
}

void TakeBlock(const Rect& r) {
    GiveBack();
    BlockSize = BytesOf(r);
    memory = static_cast<uint8_t*>(Allocate(BlockSize));
    if (memory == nullptr) memory = Fallback;
}

} // namespace

void ResetWindow() {
    GiveBack();
    Allocate = std::malloc;
}

void SetWindowAllocator(BlockAllocator allocate) { Allocate = allocate ? allocate : std::malloc; }

// ---- Opening and closing --------------------------------------------------------

// A rectangle off the screen is neither saved nor drawn (the console ignores
// such rectangles too), so a later close has nothing to put back.
void open_window(int8_t length, int8_t width, const char* title) {
    Rect r = WindowRect(length, width);
    if (!OnScreen(r)) return;
    TakeBlock(r);
    con::gettext(r.x1, r.y1, r.x2, r.y2, memory);
    con::window(r.x1, r.y1, r.x2, r.y2);
    con::textbackground(LightGrey);
    con::clrscr();
    con::window(1, 1, 80, 25);
    showframe(r.x1, r.y1, r.x2, r.y2, White);
    con::textcolor(White);
    center(r.y1, title);
    con::textcolor(Black);
}

void close_window(int8_t length, int8_t width) {
    Rect r = WindowRect(length, width);
    con::window(1, 1, 80, 25);
    if (memory != nullptr && OnScreen(r) && BytesOf(r) <= BlockSize)
        con::puttext(r.x1, r.y1, r.x2, r.y2, memory);
    GiveBack();
    con::textbackground(Black);
}

} // namespace ternok
