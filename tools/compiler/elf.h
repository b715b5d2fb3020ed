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
extern const int64_t CodeAddr;
extern const int64_t DataAddr;

// The variables' segment takes `data_mem_size` bytes in memory, of which the
// first `data_file_size` (zeros) stand in the file.
std::string BuildElf(const std::vector<uint8_t>& text, size_t data_file_size, size_t data_mem_size);

} // namespace ternok::tools
