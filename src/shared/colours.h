// The sixteen colours of the DOS text screen, by the numbers textcolor and
// textbackground take and a cell's attribute holds (its foreground in the
// low four bits, its background above them). A background takes only the
// first eight: the White that a window's frame is set on shows as
// LightGrey there.
#pragma once

#include <cstdint>

namespace ternok {

enum Colour : uint8_t {
    Black,
    Blue,
    Green,
    Cyan,
    Red,
    Magenta,
    Brown,
    LightGrey,
    DarkGrey,
    LightBlue,
    LightGreen,
    LightCyan,
    LightRed,
    LightMagenta,
    Yellow,
    White,
};

} // namespace ternok
