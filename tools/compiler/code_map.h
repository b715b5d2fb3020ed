// What the code is, beside its bytes: the routines, the row of the program
// each piece of code was made for, where each variable is, how deep the
// stack stands, and each instruction as text. The assembler keeps it as the
// code is made (x86.h); the executable's symbols and debugging information
// (elf.h, dwarf.h) and the listing (listing.h) are read from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ternok::tools {

// How a routine is entered, which says where its caller's frame is.
enum class Entry {
    Start, // the program's entry point: no caller
    Call,  // by call: the return address on top of the stack
};

struct Routine {
    std::string name;
    Entry entry;
    size_t begin, end; // offsets in the code
};

// Bytes in the code that are data, not instructions (a message's text).
struct DataObject {
    std::string name;
    size_t begin, end;
};

// From `at` on, the code was made for row `row` of the program text (0: for none).
struct RowMark {
    size_t at;
    int row;
};

// From `at` on, the stack pointer stands `depth` bytes below the frame's
// base (the stack pointer before the call, or at the entry point).
struct StackMark {
    size_t at;
    int depth;
};

// From `at` on, the caller's value of register `reg` is on the stack at
// `depth` bytes below the frame's base, or (depth 0) in the register again.
struct SaveMark {
    size_t at;
    int reg; // Reg
    int depth;
};

// A quadword in memory at an absolute address, or a register (`Reg`).
struct Location {
    bool in_memory;
    int64_t value; // the address or the register
};

// From `at` on, variable `var` is at `where`; nowhere while it is empty
// (its register holds something else, or not yet its value).
struct PlaceMark {
    size_t at;
    int var;
    std::optional<Location> where;
};

// The code of one round of an unrolled loop: the debugger takes each for a
// block of its own, and so stops at a row in each round.
struct RoundSpan {
    size_t begin, end;
};

struct Insn {
    size_t at, size;
    std::string text;    // Intel syntax, as objdump -M intel writes it
    int64_t target = -1; // a jump's, a call's or a rip-relative address's offset
    bool rip = false;    // the target is a rip-relative operand, not a jump's
};

struct CodeMap {
    std::vector<Routine> routines;
    std::vector<DataObject> data;
    std::vector<RowMark> rows;
    std::vector<StackMark> stack;
    std::vector<SaveMark> saves;
    std::vector<PlaceMark> places;
    std::vector<RoundSpan> rounds;
    std::vector<Insn> insns;
};

} // namespace ternok::tools
