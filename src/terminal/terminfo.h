// The terminal's own strings from its terminfo entry, for the ones the
// program writes itself rather than through ncurses' drawing.
#pragma once

#include <optional>
#include <string>

#include "terminal/utf8_probe.h"

namespace ternok {

// Of the terminal ncurses has set up (or setupterm, below).
bool HasCapability(const char* name);
// The string as terminfo holds it, or null where the terminal has none.
const char* RawCapability(const char* name);
// s without its padding ("$<5>"), which only a terminal driver waiting for
// slow hardware would need; empty for null.
std::string Unpadded(const char* s);
// Appends the string without its padding.
void AppendCapability(std::string& out, const char* name);

// The strings for asking the terminal a question before the screen opens
// (its second screen and the cursor position request); nothing when its
// type is unknown or cannot place the cursor. Leaves no terminal set up.
std::optional<ProbeStrings> ReadProbeStrings();

} // namespace ternok
