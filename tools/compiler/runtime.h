// The generated program's own runtime: buffered decimal output through
// write(2), the stop on division by zero, and exit. No C library is involved.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "compiler/x86.h"

namespace ternok::tools {

// Output is collected in a buffer and written when it is nearly full, at the
// end and before the division-by-zero message; when standard output is a
// terminal, after each value, so that a running program shows what it printed.
constexpr int64_t OutBufferSize = 16384;

// Where the runtime keeps its state: two quadwords (the bytes in the buffer,
// and whether output is line by line) and the buffer.
struct RuntimeData {
    int64_t used;
    int64_t line_mode;
    int64_t buffer;
};

struct Runtime {
    RuntimeData data;
    int print;    // call with the value in rax; changes rax, rcx and rdx only
    int div_zero; // call with the row pushed: writes the output, the message
                  // naming the row, and exits with status 1
    int flush;    // call: writes the buffer out; changes what print changes
};

Runtime DeclareRuntime(Assembler& as, RuntimeData data);

// Where a division goes when its divisor is zero: a stub under its row that
// pushes the row and calls the runtime's routine, whose return address then
// leads the debugger back to the row and main's variables. The stubs stand
// after the program, so a division's own path has not one instruction more
// for them. The divisions of a row share a stub where the stack stands as
// deep, so that the stub's depth is each one's.
class DivZeroStops {
  public:
    DivZeroStops(Assembler& as, int div_zero) : as_(as), div_zero_(div_zero) {}
    // The label one division on `row` (1-based) jumps to.
    int At(int row);
    void Emit();

  private:
    Assembler& as_;
    int div_zero_;
    std::vector<std::pair<int, int>> labels_; // (row, label)
};

// A named place in the data segment, for the executable's symbols.
struct DataSymbol {
    std::string name;
    int64_t addr;
    int64_t size;
};

// The runtime's state by name: "_output_used" and so on.
std::vector<DataSymbol> RuntimeSymbols(const RuntimeData& data);

// The start of the program (the routine "main"): line by line output for a
// terminal.
void EmitStart(Assembler& as, const Runtime& rt);

// The end of the program: the output written, exit with status 0.
void EmitExit(Assembler& as, const Runtime& rt);

// The routines "_output", "_flush" and "_division_by_zero", and the message's
// text after them.
void EmitRuntime(Assembler& as, const Runtime& rt);

} // namespace ternok::tools
