/*
 * Appends x86-64 machine code to one byte vector, an instruction per call. Most instructions with
 * operands go through Encode, which writes prefix, opcode, operand bytes and displacement; the
 * caller then appends the immediate, so that order must be kept. Jumps, calls and LeaRip leave
 * four zero bytes and a patch record, which lets them name a label before it is bound. Finish
 * fills these in, so every label used must be bound by then.
 */
#include "compiler/x86.h"

#include <cstring>
#include <utility>

namespace ternok::tools {

// Condition codes come in pairs that differ in the lowest bit: E is 4 and NE is 5.
Cc Negate(Cc cc) { return static_cast<Cc>(static_cast<uint8_t>(cc) ^ 1); }

bool FitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }
bool FitsInt8(int64_t v) { return v >= -128 && v <= 127; }

// ---- Labels ----

int Assembler::NewLabel() {
    // A label is an index into labels_; the entry is -1 until Bind stores the code offset.
    labels_.push_back(-1);
    return static_cast<int>(labels_.size()) - 1;
}

void Assembler::Bind(int label) {
    labels_[static_cast<size_t>(label)] = static_cast<int64_t>(code_.size());
}

void Assembler::Align(int bytes) {
    // The recommended no-operations of one to eight bytes.
    static const std::vector<uint8_t> Nops[] = {{},
                                                {0x90},
                                                {0x66, 0x90},
                                                {0x0F, 0x1F, 0x00},
                                                {0x0F, 0x1F, 0x40, 0x00},
                                                {0x0F, 0x1F, 0x44, 0x00, 0x00},
                                                {0x66, 0x0F, 0x1F, 0x44, 0x00, 0x00},
                                                {0x0F, 0x1F, 0x80, 0x00, 0x00, 0x00, 0x00},
                                                {0x0F, 0x1F, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00}};
    // The outer remainder turns a full block into nothing: for 16, offset 13 gives 3 bytes and
    // offset 32 gives 0. The offset counts from the start of the code.
    size_t pad = (static_cast<size_t>(bytes) - code_.size() % static_cast<size_t>(bytes)) %
                 static_cast<size_t>(bytes);
    while (pad > 0) {
        size_t n = pad < 8 ? pad : 8;
        code_.insert(code_.end(), Nops[n].begin(), Nops[n].end());
        pad -= n;
    }
}

void Assembler::Fixup(int label) {
    // The position is recorded before the placeholder is written. The placeholder has to end the
    // instruction, because Finish measures from the byte after it.
    patches_.push_back({code_.size(), label});
    Emit32(0);
}

void Assembler::Jmp(int label) {
    // The 32-bit form is used for near targets too, so the length is known before the label is
    // bound.
    Emit8(0xE9);
    Fixup(label);
}

void Assembler::Jcc(Cc cc, int label) {
    Emit8(0x0F);
    Emit8(0x80 | static_cast<uint8_t>(cc));
    Fixup(label);
}

void Assembler::Call(int label) {
    Emit8(0xE8);
    Fixup(label);
}

void Assembler::LeaRip(Reg dst, int label) {
    Emit8(0x48 | ((dst >> 3) << 2));
    Emit8(0x8D);
    // Mode 0 with r/m 5 means an address relative to the next instruction.
    Emit8(0x05 | ((dst & 7) << 3));
    Fixup(label);
}

std::vector<uint8_t> Assembler::Finish() {
    for (const Patch& p : patches_) {
        // A jmp at offset 10 has its field at 11 and ends at 15; a label at 20 gives 5, and one at
        // 0 gives -15.
        int64_t rel = labels_[static_cast<size_t>(p.label)] - static_cast<int64_t>(p.at + 4);
        int32_t rel32 = static_cast<int32_t>(rel);
        std::memcpy(&code_[p.at], &rel32, 4);
    }
    return code_;
}

// ---- Encoding ----

void Assembler::Emit32(int64_t v) {
    // Keeps the low 32 bits, so unsigned values up to UINT32_MAX pass as well. The bytes are
    // copied in host order, which has to be little-endian.
    int32_t v32 = static_cast<int32_t>(v);
    Bytes(&v32, 4);
}

void Assembler::Emit64(int64_t v) { Bytes(&v, 8); }

void Assembler::Bytes(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    code_.insert(code_.end(), p, p + size);
}

void Assembler::Encode(std::initializer_list<uint8_t> opcode, int reg, const Operand& rm,
                       bool wide) {
    const Mem& m = rm.mem;
    bool is_mem = rm.kind == Operand::Memory;
    int b = is_mem ? m.base : static_cast<int>(rm.value);
    // REX bits: 8 selects 64-bit operands; 4, 2 and 1 carry the fourth bit of reg, index and base.
    // `reg` may also be an opcode extension, which is below 8 and sets nothing here.
    uint8_t rex = static_cast<uint8_t>((wide ? 8 : 0) | ((reg >> 3 & 1) << 2));
    if (is_mem && m.index != NoReg) rex |= static_cast<uint8_t>((m.index >> 3 & 1) << 1);
    if (b != NoReg) rex |= static_cast<uint8_t>(b >> 3 & 1);
    if (rex) Emit8(0x40 | rex);
    code_.insert(code_.end(), opcode);
    uint8_t r = static_cast<uint8_t>((reg & 7) << 3);
    if (!is_mem) return Emit8(0xC0 | r | (b & 7));

    uint8_t scale = m.scale == 8 ? 3 : m.scale == 4 ? 2 : m.scale == 2 ? 1 : 0;
    // Index 4 means no index, so RSP cannot be one; R12 can, as its REX bit tells it apart.
    uint8_t index = static_cast<uint8_t>(m.index == NoReg ? 4 : m.index & 7);
    if (m.base == NoReg) { // disp32 alone, or with an index
        Emit8(0x04 | r);
        Emit8(static_cast<uint8_t>(scale << 6 | index << 3 | 5));
        return Emit32(m.disp);
    }
    // Base bits 5 (RBP, R13) in mode 0 would mean a bare disp32, so [rbp] is written with a
    // one-byte displacement of 0.
    uint8_t mod = (m.disp == 0 && (b & 7) != 5) ? 0 : FitsInt8(m.disp) ? 1 : 2;
    // r/m 4 announces a second address byte, so RSP and R12 as the base need that byte even
    // without an index.
    if (m.index == NoReg && (b & 7) != 4) {
        Emit8(static_cast<uint8_t>(mod << 6 | r | (b & 7)));
    } else {
        Emit8(static_cast<uint8_t>(mod << 6 | r | 4));
        Emit8(static_cast<uint8_t>(scale << 6 | index << 3 | (b & 7)));
    }
    if (mod == 1) Emit8(m.disp);
    if (mod == 2) Emit32(m.disp);
}

// ---- Instructions ----

void Assembler::MovImm(Reg dst, int64_t value) {
    // The shortest form, but xor changes the flags: a zero must not be loaded between a comparison
    // and the jump that reads it.
    if (value == 0) return Encode({0x31}, dst, Operand::R(dst), false); // xor r32, r32
    if (value > 0 && value <= UINT32_MAX) { // mov r32, imm32 zero-extends
        if (dst >= R8) Emit8(0x41);
        Emit8(0xB8 + (dst & 7));
        return Emit32(value);
    }
    // Negative values land here: the 32-bit immediate is sign-extended, so -1 takes 7 bytes
    // instead of 10.
    if (FitsInt32(value)) return Mov(Operand::R(dst), Operand::I(value));
    Emit8(0x48 | (dst >> 3));
    Emit8(0xB8 + (dst & 7));
    Emit64(value);
}

void Assembler::Mov(Operand dst, Operand src) {
    // The caller must make sure that the value fits in a signed 32-bit immediate. For a memory
    // destination the other possible source is a register.
    if (src.kind == Operand::Immediate) { // mov r/m64, imm32
        Encode({0xC7}, 0, dst);
        return Emit32(src.value);
    }
    if (dst.IsReg()) {
        if (src.IsReg(dst.reg())) return;
        return Encode({0x8B}, dst.reg(), src);
    }
    Encode({0x89}, src.reg(), dst);
}

void Assembler::MovByte(Mem dst, uint8_t value) {
    Encode({0xC6}, 0, Operand::M(dst), false);
    Emit8(value);
}

// Without a REX prefix, register numbers 4 to 7 would name ah, ch, dh and bh; `low` is meant to be
// a register such as RCX.
void Assembler::MovByte(Mem dst, Reg low) { Encode({0x88}, low, Operand::M(dst), false); }

// With a scale of 1, base and index may trade places: RBP and R13 as the
// base need a displacement, which costs a slower lea.
void Assembler::Lea(Reg dst, Mem src) {
    // The mask catches RBP and R13 together. When the index is one of them as well, swapping would
    // gain nothing.
    if (src.scale == 1 && src.disp == 0 && src.index != NoReg && (src.base & 7) == 5 &&
        (src.index & 7) != 5)
        std::swap(src.base, src.index);
    Encode({0x8D}, dst, Operand::M(src));
}

void Assembler::Op(Alu op, Operand dst, Operand src) {
    struct Codes {
        uint8_t ext, to_rm, to_reg;
    };
    // Rows follow the order of Alu. `ext` selects the operation in the immediate form; the other
    // two are the opcodes for a result in r/m or in reg.
    static constexpr Codes AluCodes[] = {{0, 0x01, 0x03}, {1, 0x09, 0x0B}, {4, 0x21, 0x23},
                                         {5, 0x29, 0x2B}, {6, 0x31, 0x33}, {7, 0x39, 0x3B}};
    const Codes& c = AluCodes[static_cast<int>(op)];
    if (src.kind == Operand::Immediate) {
        // The byte is sign-extended, so 100 and -100 take the short form and 1000 takes four
        // bytes.
        bool small = FitsInt8(src.value);
        Encode({static_cast<uint8_t>(small ? 0x83 : 0x81)}, c.ext, dst);
        return small ? Emit8(src.value) : Emit32(src.value);
    }
    if (dst.IsReg()) return Encode({c.to_reg}, dst.reg(), src);
    Encode({c.to_rm}, src.reg(), dst);
}

void Assembler::Test(Operand a, Reg b) { Encode({0x85}, b, a); }

void Assembler::Imul(Reg dst, Operand src) { Encode({0x0F, 0xAF}, dst, src); }

void Assembler::Imul(Reg dst, Operand src, int32_t factor) {
    if (FitsInt8(factor)) {
        Encode({0x6B}, dst, src);
        return Emit8(factor);
    }
    Encode({0x69}, dst, src);
    Emit32(factor);
}

void Assembler::Cmov(Cc cc, Reg dst, Operand src) {
    // A memory source is read even when the condition is false, so its address must be valid
    // either way.
    Encode({0x0F, static_cast<uint8_t>(0x40 | static_cast<uint8_t>(cc))}, dst, src);
}

void Assembler::Neg(Operand dst) { Encode({0xF7}, 3, dst); }
// Spreads the sign of rax over rdx. Idiv divides rdx:rax, so this has to come right before it, and
// whatever rdx held is lost.
void Assembler::Cqo() { Bytes("\x48\x99", 2); }
void Assembler::Idiv(Operand divisor) { Encode({0xF7}, 7, divisor); }
void Assembler::ImulWide(Operand factor) { Encode({0xF7}, 5, factor); }
// The unsigned product of rax and the factor goes to rdx:rax; the high half in rdx is what
// division by a multiplied reciprocal uses.
void Assembler::MulWide(Operand factor) { Encode({0xF7}, 4, factor); }

void Assembler::Shift(int ext, Reg dst, int bits) {
    // A shift by one has its own opcode without a count byte. Other counts should stay within 63,
    // as the processor uses only their low six bits.
    if (bits == 1) return Encode({0xD1}, ext, Operand::R(dst));
    Encode({0xC1}, ext, Operand::R(dst));
    Emit8(bits);
}

void Assembler::Shl(Reg dst, int bits) { Shift(4, dst, bits); }
void Assembler::Shr(Reg dst, int bits) { Shift(5, dst, bits); }
void Assembler::Sar(Reg dst, int bits) { Shift(7, dst, bits); }

// The instruction itself overwrites rcx and r11, so nothing live may be in them.
void Assembler::Syscall() { Bytes("\x0F\x05", 2); }
void Assembler::Ret() { Emit8(0xC3); }

void Assembler::Push(Reg r) {
    // Push and pop are 64-bit by default; the prefix only supplies the fourth register bit.
    if (r >= R8) Emit8(0x41);
    Emit8(0x50 + (r & 7));
}

void Assembler::Pop(Reg r) {
    if (r >= R8) Emit8(0x41);
    Emit8(0x58 + (r & 7));
}

} // namespace ternok::tools
