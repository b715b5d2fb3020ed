// The executable file: a static ELF64 x86-64 program of two loaded segments,
// the code (read and execute, with the headers in front of it) and the
// variables (read and write).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ternok::tools {

// Where the code and the variables are loaded; the code starts after the
// headers, on a 64-byte boundary, which is also the entry point.
extern const int64_t kCodeAddr;
extern const int64_t kDataAddr;

// The variables' segment takes `dataMemSize` bytes in memory, of which the
// first `dataFileSize` (zeros) stand in the file.
std::string BuildElf(const std::vector<uint8_t>& text, size_t dataFileSize, size_t dataMemSize);

} // namespace ternok::tools
