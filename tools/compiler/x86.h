// A small x86-64 assembler: just the instructions that the code generator
// and the runtime need, encoded into a byte buffer, with labels for jumps.
// Beside the bytes it keeps what they are (code_map.h): each instruction as
// text, the stack's depth through pushes, pops and jumps, and what the code
// generator says of rows, routines and variables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "compiler/code_map.h"

namespace ternok::tools {

enum Reg : int { RAX, RCX, RDX, RBX, RSP, RBP, RSI, RDI, R8, R9, R10, R11, R12, R13, R14, R15 };
constexpr int NoReg = -1;

// Condition codes as they appear in Jcc's, SETcc's and CMOVcc's opcodes.
enum class Cc : uint8_t {
    B = 0x2,
    Ae = 0x3,
    E = 0x4,
    Ne = 0x5,
    Be = 0x6,
    A = 0x7,
    S = 0x8,
    Ns = 0x9,
    L = 0xC,
    Ge = 0xD,
    Le = 0xE,
    G = 0xF
};

Cc Negate(Cc cc);

// A quadword in memory: [base + index * scale + disp], any part left out.
struct Mem {
    int base = NoReg;
    int index = NoReg; // never RSP
    int scale = 1;     // 1, 2, 4 or 8
    int32_t disp = 0;
};

// A 64-bit operand: a register, a quadword in memory, or an immediate. An
// instruction that takes an immediate takes a 32-bit one that the processor
// sign-extends, unless it says otherwise.
struct Operand {
    enum Kind { Register, Memory, Immediate } kind;
    int64_t value = 0; // the register number or the immediate
    Mem mem{};

    static Operand R(int r) { return {Register, r, {}}; }
    static Operand M(int64_t addr) {
        return {Memory, 0, {NoReg, NoReg, 1, static_cast<int32_t>(addr)}};
    }
    static Operand M(Mem m) { return {Memory, 0, m}; }
    static Operand I(int64_t imm) { return {Immediate, imm, {}}; }
    // The quadword on top of the stack.
    static Operand Top() { return M(Mem{RSP, NoReg, 1, 0}); }

    bool IsReg() const { return kind == Register; }
    bool IsReg(int r) const { return kind == Register && value == r; }
    Reg reg() const { return static_cast<Reg>(value); }
};

bool FitsInt32(int64_t v);
bool FitsInt8(int64_t v);

enum class Alu { Add, Or, And, Sub, Xor, Cmp };

class Assembler {
  public:
    int NewLabel();
    void Bind(int label);
    // The stack's depth where the label is jumped to, or -1 while nothing
    // jumps to it; only for a label not bound yet.
    int JumpDepth(int label) const { return label_depths_[static_cast<size_t>(label)]; }
    // Pads with no-operations up to a multiple of `bytes`.
    void Align(int bytes);
    size_t Size() const { return code_.size(); }

    void Jmp(int label);
    void Jcc(Cc cc, int label);
    void Call(int label);
    void LeaRip(Reg dst, int label); // dst = address of the label

    void MovImm(Reg dst, int64_t value); // any 64-bit value, in the shortest form
    void Mov(Operand dst, Operand src);  // not memory to memory
    void MovByte(Mem dst, uint8_t value);
    void MovByte(Mem dst, Reg low); // the register's low byte; RAX to RBX only
    void Lea(Reg dst, Mem src);
    void Op(Alu op, Operand dst, Operand src); // not memory to memory
    void Test(Operand a, Reg b);
    void Imul(Reg dst, Operand src);
    void Imul(Reg dst, Operand src, int32_t factor); // dst = src * factor
    void Cmov(Cc cc, Reg dst, Operand src);
    void Neg(Operand dst);
    void Cqo();
    void Idiv(Operand divisor);    // rax = rdx:rax / divisor, signed
    void Div32(Reg divisor);       // eax = edx:eax / divisor's low half, unsigned; edx the rest
    void ImulWide(Operand factor); // rdx:rax = rax * factor, signed
    void MulWide(Operand factor);  // rdx:rax = rax * factor, unsigned
    void Shl(Reg dst, int bits);
    void Sar(Reg dst, int bits);
    void Shr(Reg dst, int bits);
    void Syscall();
    void Ret();
    void Push(Reg r);
    void Push(int32_t value); // sign-extended to a quadword
    void Pop(Reg r);
    // Push and pop of a register whose caller's value the routine keeps.
    void Save(Reg r);
    void Restore(Reg r);
    // Data, not instructions.
    void Bytes(const void* data, size_t size);

    // ---- What the code is ----

    // The code from here on is the routine `name`, or the data object `name`.
    void BeginRoutine(std::string name, Entry entry);
    void BeginData(std::string name);
    // The code from here on is made for `row` of the program text.
    void Row(int row);
    int row() const { return row_; }
    // The variable is at `where` from here on.
    void Place(int var, std::optional<Location> where);
    // The code from `begin` to here is one round of an unrolled loop.
    void Round(size_t begin) {
        if (Size() > begin) map_.rounds.push_back({begin, Size()});
    }

    // Resolves the jumps; the code must not change afterwards.
    std::vector<uint8_t> Finish();
    // What the code is, once it is finished.
    const CodeMap& map() const { return map_; }

  private:
    // One instruction: REX.W (unless `wide` is false, when a REX comes only
    // for high registers), the opcode bytes, ModRM with `reg` and `rm`.
    void Encode(std::initializer_list<uint8_t> opcode, int reg, const Operand& rm,
                bool wide = true);
    void Shift(int ext, Reg dst, int bits);
    void Emit8(int64_t v) { code_.push_back(static_cast<uint8_t>(v)); }
    // Records the instruction that the code from `start` on is; nothing when
    // it took no bytes, or when an instruction inside it already recorded itself.
    void Note(size_t start, std::string text, int label = -1, bool rip = false);
    void Depth(int depth);
    void JumpTo(int label);
    void EndPiece();
    void Emit32(int64_t v);
    void Emit64(int64_t v);
    void Fixup(int label);

    std::vector<uint8_t> code_;
    std::vector<int64_t> labels_; // position of each label, -1 while unbound
    struct Patch {
        size_t at;
        int label;
    };
    std::vector<Patch> patches_;

    CodeMap map_;
    std::vector<int> label_depths_; // the stack's depth where each label is jumped to, or -1
    std::vector<int> insn_labels_;  // the label each instruction in the map refers to, or -1
    int depth_ = 0;
    int row_ = 0;
};

// The register's DWARF number.
int DwarfReg(Reg r);

} // namespace ternok::tools
