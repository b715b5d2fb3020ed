// The code generator: the program tree to x86-64 machine code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/ast.h"
#include "compiler/code_map.h"
#include "compiler/runtime.h"

namespace ternok::tools {

struct MachineCode {
    std::vector<uint8_t> text; // loaded at the code address given, entry at its start
    CodeMap map;               // what the code is: routines, rows, places of the variables
    size_t data_size;          // zeroed bytes at the data address given: the runtime's
                               // state, the variables in memory, the output buffer
    std::vector<DataSymbol> runtime_data;
    std::vector<std::string> vars; // the variables' names, by number
};

// Every variable lives in a register or in a quadword from `data_addr` on; the
// address must be below 2 GiB, since the code reaches it through disp32.
MachineCode GenerateCode(const Program& program, int64_t data_addr);

// Plain code, for reading beside the program: every variable in memory,
// each operation in the order written, through the stack, with no value
// kept from one to the next and no special forms.
MachineCode GeneratePlainCode(const Program& program, int64_t data_addr);

} // namespace ternok::tools
