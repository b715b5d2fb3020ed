// The 80x25 cells of the virtual screen as a backend presents them.
#pragma once

#include <cstdint>

#include "shared/colours.h"

namespace ternok {

constexpr int ScreenWidth = 80;
constexpr int ScreenHeight = 25;

// A DOS attribute: the foreground, and a background of the first eight.
constexpr uint8_t MakeAttr(int fg, int bg) {
    return static_cast<uint8_t>((fg & 0x0f) | ((bg & 0x07) << 4));
}

// One screen cell: a CP866 code and a DOS attribute.
struct Cell {
    uint8_t ch = ' ';
    uint8_t attr =
        MakeAttr(LightGrey, Black); // the foreground in the low nibble, the background above

    int fg() const { return attr & 0x0f; }
    int bg() const { return (attr >> 4) & 0x07; }
    bool operator==(const Cell&) const = default;
};

struct ScreenImage {
    Cell cells[ScreenHeight][ScreenWidth]; // [row - 1][column - 1]
    int cursor_x = 1;                      // hardware cursor, 1-based screen column
    int cursor_y = 1;                      // hardware cursor, 1-based screen row
    bool cursor_visible = false;           // shown only when asked for

    Cell& at(int x, int y) { return cells[y - 1][x - 1]; }
    const Cell& at(int x, int y) const { return cells[y - 1][x - 1]; }
};

} // namespace ternok
