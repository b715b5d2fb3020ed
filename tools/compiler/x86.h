// A small x86-64 assembler: just the instructions that the code generator
// and the runtime need, encoded into a byte buffer, with labels for jumps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace ternok::tools {

enum Reg : int { RAX, RCX, RDX, RBX, RSP, RBP, RSI, RDI, R8, R9, R10, R11, R12, R13, R14, R15 };

// Condition codes as they appear in Jcc's opcode.
enum class Cc : uint8_t {
    kE = 0x4,
    kNe = 0x5,
    kS = 0x8,
    kNs = 0x9,
    kL = 0xC,
    kGe = 0xD,
    kLe = 0xE,
    kG = 0xF
};

Cc Negate(Cc cc);

// A 64-bit operand: a register, a quadword at an absolute address below 2 GiB,
// or a 32-bit immediate that the processor sign-extends.
struct Operand {
    enum Kind { kReg, kMem, kImm } kind;
    int64_t value; // the register number, the address or the immediate

    static Operand R(Reg r) { return {kReg, r}; }
    static Operand M(int64_t addr) { return {kMem, addr}; }
    static Operand I(int64_t imm) { return {kImm, imm}; }
    bool IsReg(Reg r) const { return kind == kReg && value == r; }
};

bool FitsInt32(int64_t v);

enum class Alu { kAdd, kSub, kCmp, kXor };

class Assembler {
  public:
    int NewLabel();
    void Bind(int label);
    void Jmp(int label);
    void Jcc(Cc cc, int label);
    void Call(int label);
    void LeaRip(Reg dst, int label); // dst = address of the label

    void MovImm(Reg dst, int64_t value);
    void Mov(Operand dst, Operand src); // not memory to memory
    void Op(Alu op, Operand dst, Operand src);
    void Imul(Reg dst, Operand src);
    void Neg(Operand dst);
    void Cqo();
    void Idiv(Reg divisor);
    void MulWide(Reg factor); // rdx:rax = rax * factor, signed
    void Sar(Reg dst, int bits);
    void Shr(Reg dst, int bits);
    void Syscall();
    void Ret();
    void Push(Reg r);
    void Pop(Reg r);
    void Raw(std::initializer_list<uint8_t> bytes);
    void Bytes(const void* data, size_t size);

    // Resolves the jumps; the code must not change afterwards.
    std::vector<uint8_t> Finish();

  private:
    void Rex(int reg, const Operand& rm);
    void ModRm(int reg, const Operand& rm);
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
};

} // namespace ternok::tools
