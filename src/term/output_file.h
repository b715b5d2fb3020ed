// What a program prints, kept in a file beside the screen (Run keeps its
// program's output in NAME.out), since the screen has no scroll-back: the
// bytes as the terminal gets them, written as they arrive, so a program
// stopped half way (Ctrl-C) leaves what it printed. The first
// OutputFileLimit bytes are kept, then a line saying where the rest was cut.
// A file that cannot be made or written is left out, silently.
#pragma once

#include <cstddef>

namespace ternok {

constexpr std::size_t OutputFileLimit = 1024 * 1024;

// The output of the program started next goes to the file `name`, which it
// replaces (a new file, whatever stood under the name, never written
// through a link) once the program has started.
void KeepOutputIn(const char* name);

// A piece of the program's output as it is read; nothing while no file is
// asked for.
void KeepOutput(const char* bytes, std::size_t n);

// The run is over. `started`: the program did start, so a program that
// printed nothing still replaces the file with an empty one; otherwise the
// file is left as it was.
void EndKeepingOutput(bool started);

} // namespace ternok
