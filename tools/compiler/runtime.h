// The generated program's own runtime: decimal output through write(2), the
// stop on division by zero, and exit. No C library is involved.
#pragma once

#include "compiler/x86.h"

namespace ternok::tools {

struct Runtime {
    int print; // call with the value in rax; keeps every register but rax, rcx, rdx, rsi, rdi, r11
    int divZero; // jump here: prints the message and exits with status 1
};

Runtime DeclareRuntime(Assembler& as);

// The end of the program: exit with status 0.
void EmitExit(Assembler& as);

void EmitRuntime(Assembler& as, const Runtime& rt);

} // namespace ternok::tools
