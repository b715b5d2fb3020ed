// Whole-file reading and writing for the tools' fixed files.
#pragma once

#include <string>

namespace ternok::tools {

enum class ReadResult { kOk, kCannotOpen, kTooLarge };

// Reads at most `limit` bytes; a longer file is kTooLarge.
ReadResult ReadWholeFile(const char* name, size_t limit, std::string& out);

// Reads `name` or fails with 201 or 202 and a message naming the file.
std::string ReadInputOrFail(const char* name, size_t limit);

// Creates or truncates `name` and writes `data`; fails with 203 when the file
// cannot be opened.
void WriteOutputOrFail(const char* name, const std::string& data);

} // namespace ternok::tools
