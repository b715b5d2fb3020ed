// A child program on the shared console: what it prints lands on the
// virtual screen from wherever the console cursor stands, and the keys typed
// while it runs go to it, encoded as its terminal modes ask.
#pragma once

#include <cstddef>
#include <string>

#include "system/child_process.h"

namespace ternok {

// ---- The whole run -------------------------------------------------------

// Runs the started program until it ends: shows its output as it comes,
// hands it the keys, then takes what output is already there and closes its
// terminal. Returns how it ended (see ReapChild).
ChildEnd RunChildOnConsole(ChildProcess& child);

// ---- The interpreter, one at a time -------------------------------------------

// Starts interpreting a program's output at the console cursor.
void BeginChildScreen();

// Interprets bytes the program printed (UTF-8 text and terminal controls).
void FeedChildScreen(const char* bytes, size_t size);

// Encodes one key as the program's terminal sends it: an ordinary key code
// (CP866), or the scan code of an extended key.
void SendKeyToChild(int code, bool extended);

// Bytes waiting to be written to the program: encoded keys and the answers
// to its status queries. The writer erases what it has written.
std::string& ChildInput();

// Ends the interpretation: the console cursor stays where the program left
// it (on the next row when it filled the last column), and the hardware
// cursor gets back the shape it had.
void EndChildScreen();

} // namespace ternok
