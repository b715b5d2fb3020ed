// Writing a whole file so that a failure leaves the old one as it was: the
// bytes go to a temporary file beside it, are synced, and only then renamed
// over it (ReplaceFile). A symbolic link is followed to the file it names;
// devices and FIFOs are written directly, never replaced.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ternok {

// Puts `bytes` into the file `name`. Follows symbolic links to their
// target and keeps an existing file's permission bits. False on any
// failure, with the old file untouched and no temporary file left.
// An existing file that may not be written is refused, as opening it for
// writing would be.
bool WriteFileSafely(const char* name, const uint8_t* bytes, std::size_t n);

// True when `name` is a character device (a terminal among them), after
// following symbolic links.
bool IsCharacterDevice(const char* name);

// True when `name` is a regular file, after following symbolic links.
bool IsRegularFile(const char* name);

} // namespace ternok
