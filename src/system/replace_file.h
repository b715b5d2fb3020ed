// A file replaced whole: the bytes go to a hidden temporary file beside it,
// which is then renamed over the name, so the name holds either what it held
// before or all of the new bytes, never part of them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ternok {

// What the new file gets besides its bytes.
struct NewFile {
    int mode = -1;     // its permission bits; -1: those of a created file (0666 less the umask)
    bool sync = false; // flushed to the disk before it takes the name
};

// Puts `bytes` under `name` as a new regular file. Whatever the name held is
// replaced, not written: a symbolic link itself (its target stays as it
// was), a FIFO (nothing waits for a reader), a regular file. A directory is
// not. False on any failure, with the name as it was and no temporary file
// left.
bool ReplaceFile(const char* name, const uint8_t* bytes, std::size_t n, NewFile how = {});

// Removes the temporary file of a replace that a signal cut short.
// Async-signal-safe.
void RemoveUnfinishedTemp();

} // namespace ternok
