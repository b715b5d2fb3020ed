// The code generator: the program tree to x86-64 machine code.
#pragma once

#include <cstdint>
#include <vector>

#include "compiler/ast.h"

namespace ternok::tools {

struct MachineCode {
    std::vector<uint8_t> text; // loaded at the code address given, entry at its start
    size_t data_file_size;     // zeroed bytes at the data address given: the variables
    size_t data_mem_size;      // and the runtime's, with its output buffer after them
};

// Every variable lives in a register or in a quadword from `data_addr` on; the
// address must be below 2 GiB, since the code reaches it through disp32.
MachineCode GenerateCode(const Program& program, int64_t data_addr);

} // namespace ternok::tools
