// The menu bar on row 2: eight captions, inactive in dark grey while the
// user edits, active with one item highlighted while it has the keyboard.
#pragma once

#include <cstdint>

namespace ternok {

constexpr int AmountPoint = 8;

extern const char (&PointName)[AmountPoint][12]; // the captions, NUL-padded
extern uint8_t MenuPosition; // the highlighted item; kept from one visit to the next

void ResetMenu();

// Draws the bar: pos 0-7 active with that item highlighted, -1 inactive.
void showmenu(int16_t pos);

// Lets the user pick an item: returns it on Enter, -1 on TAB or Esc.
int16_t workwithmenu();

} // namespace ternok
