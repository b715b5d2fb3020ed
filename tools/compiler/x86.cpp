#include "compiler/x86.h"

#include <cstring>

namespace ternok::tools {

Cc Negate(Cc cc) { return static_cast<Cc>(static_cast<uint8_t>(cc) ^ 1); }

bool FitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// ---- Labels ----

int Assembler::NewLabel() {
    labels_.push_back(-1);
    return static_cast<int>(labels_.size()) - 1;
}

void Assembler::Bind(int label) {
    labels_[static_cast<size_t>(label)] = static_cast<int64_t>(code_.size());
}

void Assembler::Fixup(int label) {
    patches_.push_back({code_.size(), label});
    Emit32(0);
}

void Assembler::Jmp(int label) {
    code_.push_back(0xE9);
    Fixup(label);
}

void Assembler::Jcc(Cc cc, int label) {
    Raw({0x0F, static_cast<uint8_t>(0x80 | static_cast<uint8_t>(cc))});
    Fixup(label);
}

void Assembler::Call(int label) {
    code_.push_back(0xE8);
    Fixup(label);
}

void Assembler::LeaRip(Reg dst, int label) {
    Raw({static_cast<uint8_t>(0x48 | ((dst >> 3) << 2)), 0x8D,
         static_cast<uint8_t>(0x05 | ((dst & 7) << 3))});
    Fixup(label);
}

std::vector<uint8_t> Assembler::Finish() {
    for (const Patch& p : patches_) {
        int64_t rel = labels_[static_cast<size_t>(p.label)] - static_cast<int64_t>(p.at + 4);
        int32_t rel32 = static_cast<int32_t>(rel);
        std::memcpy(&code_[p.at], &rel32, 4);
    }
    return code_;
}

// ---- Encoding ----

void Assembler::Emit32(int64_t v) {
    int32_t v32 = static_cast<int32_t>(v);
    Bytes(&v32, 4);
}

void Assembler::Emit64(int64_t v) { Bytes(&v, 8); }

void Assembler::Bytes(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    code_.insert(code_.end(), p, p + size);
}

void Assembler::Raw(std::initializer_list<uint8_t> bytes) { code_.insert(code_.end(), bytes); }

// REX.W with the high bits of the ModRM reg field and of a register operand.
void Assembler::Rex(int reg, const Operand& rm) {
    uint8_t rex = 0x48 | static_cast<uint8_t>((reg >> 3) << 2);
    if (rm.kind == Operand::kReg) rex |= static_cast<uint8_t>(rm.value >> 3);
    code_.push_back(rex);
}

// A register operand, or an absolute address through a SIB byte with neither
// base nor index.
void Assembler::ModRm(int reg, const Operand& rm) {
    if (rm.kind == Operand::kReg) {
        code_.push_back(static_cast<uint8_t>(0xC0 | ((reg & 7) << 3) | (rm.value & 7)));
        return;
    }
    Raw({static_cast<uint8_t>(0x04 | ((reg & 7) << 3)), 0x25});
    Emit32(rm.value);
}

// ---- Instructions ----

void Assembler::MovImm(Reg dst, int64_t value) {
    if (value == 0) return Op(Alu::kXor, Operand::R(dst), Operand::R(dst));
    if (value > 0 && value <= UINT32_MAX) { // mov r32, imm32 zero-extends
        if (dst >= R8) code_.push_back(0x41);
        code_.push_back(static_cast<uint8_t>(0xB8 + (dst & 7)));
        return Emit32(value);
    }
    if (FitsInt32(value)) return Mov(Operand::R(dst), Operand::I(value));
    Rex(0, Operand::R(dst));
    code_.push_back(static_cast<uint8_t>(0xB8 + (dst & 7)));
    Emit64(value);
}

void Assembler::Mov(Operand dst, Operand src) {
    if (src.kind == Operand::kImm) { // mov r/m64, imm32
        Rex(0, dst);
        code_.push_back(0xC7);
        ModRm(0, dst);
        return Emit32(src.value);
    }
    if (dst.kind == Operand::kReg) { // mov r64, r/m64
        Rex(static_cast<int>(dst.value), src);
        code_.push_back(0x8B);
        return ModRm(static_cast<int>(dst.value), src);
    }
    Rex(static_cast<int>(src.value), dst); // mov m64, r64
    code_.push_back(0x89);
    ModRm(static_cast<int>(src.value), dst);
}

void Assembler::Op(Alu op, Operand dst, Operand src) {
    struct Codes {
        uint8_t ext, toRm, toReg;
    };
    static constexpr Codes kCodes[] = {
        {0, 0x01, 0x03}, {5, 0x29, 0x2B}, {7, 0x39, 0x3B}, {6, 0x31, 0x33}};
    const Codes& c = kCodes[static_cast<int>(op)];
    if (src.kind == Operand::kImm) {
        bool small = src.value >= -128 && src.value <= 127;
        Rex(0, dst);
        code_.push_back(small ? 0x83 : 0x81);
        ModRm(c.ext, dst);
        if (small) return code_.push_back(static_cast<uint8_t>(src.value));
        return Emit32(src.value);
    }
    if (dst.kind == Operand::kReg) {
        Rex(static_cast<int>(dst.value), src);
        code_.push_back(c.toReg);
        return ModRm(static_cast<int>(dst.value), src);
    }
    Rex(static_cast<int>(src.value), dst);
    code_.push_back(c.toRm);
    ModRm(static_cast<int>(src.value), dst);
}

void Assembler::Imul(Reg dst, Operand src) {
    if (src.kind == Operand::kImm) { // imul r64, r/m64, imm32
        Rex(dst, Operand::R(dst));
        code_.push_back(0x69);
        ModRm(dst, Operand::R(dst));
        return Emit32(src.value);
    }
    Rex(dst, src);
    Raw({0x0F, 0xAF});
    ModRm(dst, src);
}

void Assembler::Neg(Operand dst) {
    Rex(0, dst);
    code_.push_back(0xF7);
    ModRm(3, dst);
}

void Assembler::Cqo() { Raw({0x48, 0x99}); }

void Assembler::Idiv(Reg divisor) {
    Rex(0, Operand::R(divisor));
    code_.push_back(0xF7);
    ModRm(7, Operand::R(divisor));
}

void Assembler::MulWide(Reg factor) {
    Rex(0, Operand::R(factor));
    code_.push_back(0xF7);
    ModRm(5, Operand::R(factor));
}

void Assembler::Sar(Reg dst, int bits) {
    Rex(0, Operand::R(dst));
    code_.push_back(0xC1);
    ModRm(7, Operand::R(dst));
    code_.push_back(static_cast<uint8_t>(bits));
}

void Assembler::Shr(Reg dst, int bits) {
    Rex(0, Operand::R(dst));
    code_.push_back(0xC1);
    ModRm(5, Operand::R(dst));
    code_.push_back(static_cast<uint8_t>(bits));
}

void Assembler::Syscall() { Raw({0x0F, 0x05}); }
void Assembler::Ret() { code_.push_back(0xC3); }

void Assembler::Push(Reg r) {
    if (r >= R8) code_.push_back(0x41);
    code_.push_back(static_cast<uint8_t>(0x50 + (r & 7)));
}

void Assembler::Pop(Reg r) {
    if (r >= R8) code_.push_back(0x41);
    code_.push_back(static_cast<uint8_t>(0x58 + (r & 7)));
}

} // namespace ternok::tools
