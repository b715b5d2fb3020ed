// The executable file: a static ELF64 x86-64 program of two loaded segments,
// the code (read and execute, with the headers in front of it) and the
// variables (read and write).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ternok::tools {

// Where the code and the variables are loaded; the code starts right after
// the headers, which is also the entry point.
extern const int64_t kCodeAddr;
extern const int64_t kDataAddr;

std::string BuildElf(const std::vector<uint8_t>& text, size_t dataSize);

} // namespace ternok::tools
