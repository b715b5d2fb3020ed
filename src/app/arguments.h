// The command line. The editor itself takes no arguments; `--help` and
// `--version` answer on standard output without taking over the terminal,
// anything else is named on standard error before the usage. Also what the
// editor says when it has no terminal to take, or one it cannot use.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace ternok {

// What main does with its arguments: nullopt to start the editor (no
// arguments), otherwise the exit status, after the usage or the version
// has been printed. Uses the character set of the user's locale.
std::optional<int> HandleArguments(int argc, const char* const* argv);

// The same with the streams and the character set given. `codeset` is a
// name iconv knows ("UTF-8", "KOI8-R"); in one without Cyrillic the usage
// is shown in English only.
std::optional<int> HandleArguments(int argc, const char* const* argv, const char* codeset,
                                   std::FILE* out, std::FILE* err);

// What the editor says when standard input or output is not a terminal, in
// the character set `codeset`, in the languages of the usage.
std::string NoTerminalMessage(const char* codeset);

// Says it on standard error, in the character set of the user's locale.
void SayNoTerminal();

// What the editor says when the terminal type `term` (TERM's value; nullptr
// when it is unset) cannot show its screen: one this system does not know,
// or one that cannot place the cursor; with a type to try instead.
std::string NoTerminalTypeMessage(const char* term, const char* codeset);

// Says it on standard error, in the character set of the user's locale.
void SayNoTerminalType(const char* term);

} // namespace ternok
