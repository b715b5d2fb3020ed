// Getting the bytes of a file for Read without ever waiting on it: only a
// regular file is read (a FIFO without a writer, a terminal or /dev/zero
// would keep Read waiting for ever), and only the parts of it that hold
// data.
#pragma once

#include "editor/text_file.h"

namespace ternok {

// Opens `name` for reading when it is a regular file; -1 otherwise (errno
// set), having opened nothing else that could block or has an effect when
// opened.
int OpenTextFile(const char* name);

// Gives the loader the file's bytes in large blocks, up to its end or until
// the text no longer fits. Holes and runs of zero bytes, which the file
// rules drop anyway, are passed over. False on a read error.
bool ReadTextFile(int fd, TextLoader& loader);

} // namespace ternok
