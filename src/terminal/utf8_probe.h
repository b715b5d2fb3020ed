// Asking a terminal whether it takes UTF-8, without guessing from names:
// one two-byte character is written at the start of a line and the cursor
// position asked for. A terminal that moved one column read it as one
// character.
#pragma once

#include <string>

namespace ternok {

struct ProbeStrings {
    std::string enter;   // to a screen of the terminal's own (may be empty)
    std::string leave;   // back to the screen it showed
    std::string request; // asks for the cursor position
};

enum class ProbeAnswer { Utf8, NotUtf8, NoAnswer };

struct ProbeResult {
    ProbeAnswer answer = ProbeAnswer::NoAnswer;
    std::string typed; // bytes that came with the answer but are not part of it
};

// Asks the terminal on `in` and `out` (a terminal: its modes are changed for
// the question and put back) and waits up to wait_ms for the answer.
ProbeResult ProbeUtf8(int in, int out, const ProbeStrings& strings, int wait_ms);

// Finds a cursor position report ("ESC [ row ; column R") in bytes: removes
// it and returns the column, or returns -1 and leaves bytes as they are.
int TakePositionReport(std::string& bytes);

} // namespace ternok
