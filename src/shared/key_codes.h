// The key codes as the console hands them on (getch): an ordinary key as its
// character code, an extended key as 0 and then its scan code. The terminal
// backend makes them from the terminal's bytes; the loop, the menu, the
// windows and the child terminal take them apart again.
#pragma once

#include <cstdint>

namespace ternok {

// The ordinary keys that act, by their ASCII control codes.
namespace ascii {
constexpr uint8_t CtrlC = 3, Backspace = 8, Tab = 9, Enter = 13, Escape = 27;
} // namespace ascii

// The scan codes of the extended keys the backend knows.
namespace scan {
constexpr uint8_t None = 0; // a key that nothing acts on
constexpr uint8_t F1 = 59, F10 = 68, F11 = 133, F12 = 134;
constexpr uint8_t Home = 71, Up = 72, PageUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
                  PageDown = 81, Insert = 82, Delete = 83;
} // namespace scan

} // namespace ternok
