// Bracketed paste: a terminal that knows it marks what the user pastes, so
// the key decoder can tell a paste from typing. It is on while the editor
// has the terminal and off whenever the terminal is given back (at the end,
// from a signal handler, while a child program reads the keys).
#pragma once

#include <string_view>

namespace ternok::terminal_paste {

// The DEC private mode 2004 sequences. A terminal that does not know the
// mode ignores them, as it ignores every private mode it lacks.
constexpr std::string_view OnBytes = "\x1b[?2004h";
constexpr std::string_view OffBytes = "\x1b[?2004l";

// Writes the switch to standard output at once. Between two screen updates
// only: the screen's own output has been flushed by then.
void Switch(bool on);

} // namespace ternok::terminal_paste
