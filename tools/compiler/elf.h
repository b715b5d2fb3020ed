// The executable file: a static ELF64 x86-64 program of two loaded segments,
// the code (read and execute, with the headers in front of it) and the
// variables (read and write, zeroed, taking no room in the file), with the
// sections, symbols and debugging information that objdump, nm and gdb read.
#pragma once

#include <cstdint>
#include <string>

#include "compiler/codegen.h"
#include "compiler/dwarf.h"

namespace ternok::tools {

// Where the code and the variables are loaded; the code starts after the
// headers, on a 64-byte boundary, which is also the entry point.
extern const int64_t CodeAddr;
extern const int64_t DataAddr;

// The symbols: "main" (the entry point), the runtime's routines, its state
// and message, and each variable under its name: in memory at its address,
// in a register as an absolute symbol of value 0.
std::string BuildElf(const MachineCode& code, const SourceFile& source);

} // namespace ternok::tools
