// The debugging information of the executable (DWARF 4): the program's rows
// for each piece of its code, "main" with the variables where they are at
// each point, the runtime's routines, and how to find each routine's caller.
#pragma once

#include <cstdint>
#include <string>

#include "compiler/codegen.h"

namespace ternok::tools {

// The text the rows are read from, as the debugger finds it: a file in a folder.
struct SourceFile {
    std::string name;
    std::string dir;
};

struct DebugSections {
    std::string abbrev, info, line, loc, frame; // .debug_abbrev and so on; loc may be empty
};

// `code_addr` is where the code is loaded.
DebugSections BuildDebugInfo(const MachineCode& code, int64_t code_addr, const SourceFile& source);

} // namespace ternok::tools
