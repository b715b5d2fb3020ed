// Whole-file reading and writing for the tools' fixed files.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace ternok::tools {

enum class ReadResult { Ok, CannotOpen, TooLarge };

// Reads at most `limit` bytes of a regular file; a longer file is TooLarge.
// Anything else under that name (a FIFO, a device, a directory) is
// CannotOpen at once: opening it never waits for a writer.
ReadResult ReadWholeFile(const char* name, size_t limit, std::string& out);

// Reads `name` or fails with 201 or 202 and a message naming the file.
std::string ReadInputOrFail(const char* name, size_t limit);

enum class WriteResult { Ok, CannotOpen, CannotWrite };

// Puts `data` under `name` as a new regular file with exactly `mode`: it is
// written to a temporary file beside it and renamed over the old one, so a
// failure leaves the old file as it was and no temporary. A symbolic link
// under that name is replaced, never written through; a FIFO, a device or a
// directory is left alone (CannotOpen).
WriteResult ReplaceFile(const std::string& name, std::string_view data, mode_t mode);

// The mode a file created with 0666 would get under the process's umask.
mode_t DefaultFileMode();

// ReplaceFile, or fail with 203 and a message naming the file as `shown`.
void WriteOutputOrFail(const std::string& name, std::string_view data, mode_t mode,
                       std::string_view shown);

} // namespace ternok::tools
