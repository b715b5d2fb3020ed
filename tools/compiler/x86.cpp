/*
 * Encodes x86-64 instructions into a byte buffer and keeps, beside the bytes, a map of what they
 * are. An instruction method takes the current size as its start, emits the bytes through Encode
 * or the Emit helpers, and then hands the start and the disassembly text to Note. Jumps, calls and
 * rip-relative leas leave a zero 32-bit field and a patch, which Finish fills in from the label
 * positions, so it must come last, after the labels in use are bound. The current stack depth is
 * shared state: pushes and pops move it, jumps store it with their label, and Bind takes it back
 * from there.
 */
#include "compiler/x86.h"

#include <charconv>
#include <cstring>
#include <utility>

namespace ternok::tools {

// Opposite conditions differ only in the lowest bit: E (4) becomes Ne (5), L (0xC) becomes Ge
// (0xD).
Cc Negate(Cc cc) { return static_cast<Cc>(static_cast<uint8_t>(cc) ^ 1); }

bool FitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }
bool FitsInt8(int64_t v) { return v >= -128 && v <= 127; }

// DWARF orders the low eight registers differently: RCX is 1 here but 2 there, RSP is 4 here but 7
// there. NoReg must not be passed, since it would index before the table.
int DwarfReg(Reg r) {
    static constexpr int Numbers[] = {0, 2, 1, 3, 7, 6, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15};
    return Numbers[r];
}

// ---- Text ----

namespace {

// Indexed by register number, so the order must stay that of enum Reg.
const char* const Names64[] = {"rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi",
                               "r8",  "r9",  "r10", "r11", "r12", "r13", "r14", "r15"};
const char* const Names32[] = {"eax", "ecx", "edx",  "ebx",  "esp",  "ebp",  "esi",  "edi",
                               "r8d", "r9d", "r10d", "r11d", "r12d", "r13d", "r14d", "r15d"};
// Stops at bl because without a REX prefix the byte registers 4 to 7 are ah, ch, dh and bh, not
// the low bytes of rsp to rdi.
const char* const Names8[] = {"al", "cl", "dl", "bl"};

std::string Hex(uint64_t v) {
    char text[24] = "0x";
    char* end = std::to_chars(text + 2, text + sizeof text, v, 16).ptr;
    return std::string(text, end);
}

std::string Signed(int64_t v) {
    // The negation is done unsigned, so that INT64_MIN does not overflow; -8 gives "-0x8".
    return v < 0 ? '-' + Hex(0 - static_cast<uint64_t>(v)) : '+' + Hex(static_cast<uint64_t>(v));
}

std::string CcName(Cc cc) {
    switch (cc) {
    case Cc::B: return "b";
    case Cc::Ae: return "ae";
    case Cc::E: return "e";
    case Cc::Ne: return "ne";
    case Cc::Be: return "be";
    case Cc::A: return "a";
    case Cc::S: return "s";
    case Cc::Ns: return "ns";
    case Cc::L: return "l";
    case Cc::Ge: return "ge";
    case Cc::Le: return "le";
    case Cc::G: break;
    }
    return "g";
}

// `size` is "QWORD PTR ", "BYTE PTR " or nothing (lea).
std::string MemText(const Mem& m, const std::string& size) {
    if (m.base == NoReg && m.index == NoReg)
        return size + "ds:" + Hex(static_cast<uint32_t>(m.disp));
    std::string text = size + "[";
    if (m.base != NoReg) text += Names64[m.base];
    if (m.index != NoReg) {
        if (m.base != NoReg) text += "+";
        text += std::string(Names64[m.index]) + "*" + std::to_string(m.scale);
    }
    // A base of rbp or r13, and no base at all, take a displacement even of 0.
    bool shown = m.disp != 0 || m.base == NoReg || (m.base & 7) == 5;
    if (shown) text += Signed(m.disp);
    return text + "]";
}

std::string Text(const Operand& o) {
    switch (o.kind) {
    case Operand::Register: return Names64[o.value];
    case Operand::Memory: return MemText(o.mem, "QWORD PTR ");
    case Operand::Immediate: break;
    }
    // A negative immediate shows as the sign-extended quadword: -1 is 0xffffffffffffffff.
    return Hex(static_cast<uint64_t>(o.value));
}

std::string Text(const char* mnemonic, const Operand& a, const Operand& b) {
    return std::string(mnemonic) + " " + Text(a) + "," + Text(b);
}

std::string Text(const char* mnemonic, const Operand& a) {
    return std::string(mnemonic) + " " + Text(a);
}

} // namespace

void Assembler::Note(size_t start, std::string text, int label, bool rip) {
    if (Size() == start) return;
    // An instruction recorded at or after `start` means that an inner call has already described
    // these bytes.
    if (!map_.insns.empty() && map_.insns.back().at >= start) return;
    // The target stays -1 until Finish. insn_labels_ grows in step with the map, so one index
    // serves both.
    map_.insns.push_back({start, Size() - start, std::move(text), -1, rip});
    insn_labels_.push_back(label);
}

// ---- What the code is ----

void Assembler::Depth(int depth) {
    depth_ = depth;
    // One entry per position: a second change before any code is emitted replaces the first.
    if (!map_.stack.empty() && map_.stack.back().at == Size())
        map_.stack.back().depth = depth;
    else
        map_.stack.push_back({Size(), depth});
}

void Assembler::JumpTo(int label) {
    int& depth = label_depths_[static_cast<size_t>(label)];
    // The first jump fixes the depth and later ones leave it alone, so the jumps to one label have
    // to agree on it. For a label already bound, Bind has set it.
    if (depth < 0) depth = depth_;
}

// An end of 0 marks a piece that is still open; one that is already closed is left as it is.
void Assembler::EndPiece() {
    if (!map_.routines.empty() && map_.routines.back().end == 0) map_.routines.back().end = Size();
    if (!map_.data.empty() && map_.data.back().end == 0) map_.data.back().end = Size();
}

void Assembler::BeginRoutine(std::string name, Entry entry) {
    // Must come before the push_back, or the new routine would be the last entry and be closed in
    // place of the previous one.
    EndPiece();
    map_.routines.push_back({std::move(name), entry, Size(), 0});
    // A called routine starts with the 8-byte return address already on the stack.
    Depth(entry == Entry::Call ? 8 : 0);
    Row(0);
}

void Assembler::BeginData(std::string name) {
    EndPiece();
    map_.data.push_back({std::move(name), Size(), 0});
    Row(0);
}

void Assembler::Row(int row) {
    // row_ starts at 0, so a Row(0) before any other row adds no entry.
    if (row == row_) return;
    row_ = row;
    if (!map_.rows.empty() && map_.rows.back().at == Size())
        map_.rows.back().row = row;
    else
        map_.rows.push_back({Size(), row});
}

void Assembler::Place(int var, std::optional<Location> where) {
    // Unlike Depth and Row, this adds an entry even if the last one has the same position.
    map_.places.push_back({Size(), var, where});
}

// ---- Labels ----

int Assembler::NewLabel() {
    // The label's number indexes labels_ and label_depths_ alike, so both must grow together.
    labels_.push_back(-1);
    label_depths_.push_back(-1);
    return static_cast<int>(labels_.size()) - 1;
}

// Code after a jump is reached with the stack as it stood at the jump.
void Assembler::Bind(int label) {
    labels_[static_cast<size_t>(label)] = static_cast<int64_t>(code_.size());
    int depth = label_depths_[static_cast<size_t>(label)];
    // If a jump came at depth 24 and the code before the label popped down to 8 and returned, the
    // depth goes back to 24 here. With no jump so far, the depth of the code above carries on.
    if (depth >= 0 && depth != depth_) Depth(depth);
    // Kept for jumps backwards to this label, which then find a depth already set.
    label_depths_[static_cast<size_t>(label)] = depth_;
}

void Assembler::Align(int bytes) {
    // The recommended no-operations of one to eight bytes.
    struct Nop {
        std::vector<uint8_t> bytes;
        const char* text;
    };
    // Entry n is n bytes long; the empty entry 0 only keeps the index equal to the length.
    static const Nop Nops[] = {
        {{}, ""},
        {{0x90}, "nop"},
        {{0x66, 0x90}, "xchg ax,ax"},
        {{0x0F, 0x1F, 0x00}, "nop DWORD PTR [rax]"},
        {{0x0F, 0x1F, 0x40, 0x00}, "nop DWORD PTR [rax+0x0]"},
        {{0x0F, 0x1F, 0x44, 0x00, 0x00}, "nop DWORD PTR [rax+rax*1+0x0]"},
        {{0x66, 0x0F, 0x1F, 0x44, 0x00, 0x00}, "nop WORD PTR [rax+rax*1+0x0]"},
        {{0x0F, 0x1F, 0x80, 0x00, 0x00, 0x00, 0x00}, "nop DWORD PTR [rax+0x0]"},
        {{0x0F, 0x1F, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00}, "nop DWORD PTR [rax+rax*1+0x0]"}};
    // The outer remainder turns a full step into 0 when the code is already aligned. At size 35
    // with 16 bytes asked, 16 - 3 = 13 bytes are padded, as 8 and then 5.
    size_t pad = (static_cast<size_t>(bytes) - code_.size() % static_cast<size_t>(bytes)) %
                 static_cast<size_t>(bytes);
    while (pad > 0) {
        size_t n = pad < 8 ? pad : 8, start = Size();
        code_.insert(code_.end(), Nops[n].bytes.begin(), Nops[n].bytes.end());
        Note(start, Nops[n].text);
        pad -= n;
    }
}

void Assembler::Fixup(int label) {
    // Notes where the field begins before it is emitted. The field must end its instruction,
    // because Finish measures from the byte after it.
    patches_.push_back({code_.size(), label});
    Emit32(0);
}

void Assembler::Jmp(int label) {
    size_t start = Size();
    JumpTo(label);
    // The form with a 32-bit distance is used however near the label is, so code sizes are settled
    // before the labels are known.
    Emit8(0xE9);
    Fixup(label);
    Note(start, "jmp", label);
}

void Assembler::Jcc(Cc cc, int label) {
    size_t start = Size();
    JumpTo(label);
    Emit8(0x0F);
    // The condition is the low four bits of the opcode: E gives 0F 84.
    Emit8(0x80 | static_cast<uint8_t>(cc));
    Fixup(label);
    Note(start, 'j' + CcName(cc), label);
}

// Does not touch the label's depth, unlike a jump: a routine counts from its own entry, not from
// the caller's depth.
void Assembler::Call(int label) {
    size_t start = Size();
    Emit8(0xE8);
    Fixup(label);
    Note(start, "call", label);
}

void Assembler::LeaRip(Reg dst, int label) {
    size_t start = Size();
    // REX.W, with the high bit of `dst` in REX.R: 0x48 for RAX, 0x4C for R9.
    Emit8(0x48 | ((dst >> 3) << 2));
    Emit8(0x8D);
    // Mod 0 with r/m 5 means an address relative to rip, with a 32-bit distance.
    Emit8(0x05 | ((dst & 7) << 3));
    Fixup(label);
    Note(start, std::string("lea ") + Names64[dst] + ",", label, true);
}

std::vector<uint8_t> Assembler::Finish() {
    for (const Patch& p : patches_) {
        // The processor counts from the end of the field: with the field at 10 and the label at
        // 20, the distance is 20 - 14 = 6. A label still unbound would count as position -1.
        int64_t rel = labels_[static_cast<size_t>(p.label)] - static_cast<int64_t>(p.at + 4);
        int32_t rel32 = static_cast<int32_t>(rel);
        std::memcpy(&code_[p.at], &rel32, 4);
    }
    EndPiece();
    Row(0);
    // Label numbers become code positions only now, when jumps forward have their targets too.
    for (size_t i = 0; i < map_.insns.size(); ++i)
        if (insn_labels_[i] >= 0)
            map_.insns[i].target = labels_[static_cast<size_t>(insn_labels_[i])];
    return code_;
}

// ---- Encoding ----

void Assembler::Emit32(int64_t v) {
    // Keeps the low 32 bits; whether they stand for the value is for the caller to check.
    int32_t v32 = static_cast<int32_t>(v);
    Bytes(&v32, 4);
}

void Assembler::Emit64(int64_t v) { Bytes(&v, 8); }

void Assembler::Bytes(const void* data, size_t size) {
    // Numbers arrive here in the host's byte order, so the host has to be little-endian, as x86
    // code is.
    const uint8_t* p = static_cast<const uint8_t*>(data);
    code_.insert(code_.end(), p, p + size);
}

// Example: mov r9,[r12+8] comes out as 4D 8B 4C 24 08, that is REX with W, R and B, the opcode,
// ModRM with mod 1 and r/m 4, a SIB byte without index, and the displacement. An immediate is
// emitted by the caller afterwards.
void Assembler::Encode(std::initializer_list<uint8_t> opcode, int reg, const Operand& rm,
                       bool wide) {
    const Mem& m = rm.mem;
    bool is_mem = rm.kind == Operand::Memory;
    int b = is_mem ? m.base : static_cast<int>(rm.value);
    uint8_t rex = static_cast<uint8_t>((wide ? 8 : 0) | ((reg >> 3 & 1) << 2));
    // NoReg is -1, with all its bits set, so without this test and the next a missing part would
    // set its REX bit.
    if (is_mem && m.index != NoReg) rex |= static_cast<uint8_t>((m.index >> 3 & 1) << 1);
    if (b != NoReg) rex |= static_cast<uint8_t>(b >> 3 & 1);
    if (rex) Emit8(0x40 | rex);
    code_.insert(code_.end(), opcode);
    uint8_t r = static_cast<uint8_t>((reg & 7) << 3);
    if (!is_mem) return Emit8(0xC0 | r | (b & 7));

    uint8_t scale = m.scale == 8 ? 3 : m.scale == 4 ? 2 : m.scale == 2 ? 1 : 0;
    // Index 4 means no index, which is why RSP cannot be one; R12 can, as REX.X tells it apart.
    uint8_t index = static_cast<uint8_t>(m.index == NoReg ? 4 : m.index & 7);
    if (m.base == NoReg) { // disp32 alone, or with an index
        // r/m 4 calls for a SIB byte, and base 5 under mod 0 means no base. The shorter r/m 5
        // alone would be relative to rip.
        Emit8(0x04 | r);
        Emit8(static_cast<uint8_t>(scale << 6 | index << 3 | 5));
        return Emit32(m.disp);
    }
    // RBP and R13 under mod 0 would read as no base, so they take a one-byte displacement of 0.
    uint8_t mod = (m.disp == 0 && (b & 7) != 5) ? 0 : FitsInt8(m.disp) ? 1 : 2;
    // RSP and R12 have low bits 4, which in r/m announce a SIB byte, so they go the longer way
    // even without an index.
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
    size_t start = Size();
    // Unlike a mov, xor changes the flags, so a zero must not be loaded between a comparison and
    // the jump or cmov that reads it.
    if (value == 0) { // xor r32, r32
        Encode({0x31}, dst, Operand::R(dst), false);
        return Note(start, std::string("xor ") + Names32[dst] + "," + Names32[dst]);
    }
    if (value > 0 && value <= UINT32_MAX) { // mov r32, imm32 zero-extends
        if (dst >= R8) Emit8(0x41);
        Emit8(0xB8 + (dst & 7));
        Emit32(value);
        return Note(start,
                    std::string("mov ") + Names32[dst] + "," + Hex(static_cast<uint64_t>(value)));
    }
    // Only negative values get this far and fit: -1 takes 7 bytes here against 10 for movabs.
    if (FitsInt32(value)) return Mov(Operand::R(dst), Operand::I(value));
    Emit8(0x48 | (dst >> 3));
    Emit8(0xB8 + (dst & 7));
    Emit64(value);
    Note(start, std::string("movabs ") + Names64[dst] + "," + Hex(static_cast<uint64_t>(value)));
}

void Assembler::Mov(Operand dst, Operand src) {
    size_t start = Size();
    if (src.kind == Operand::Immediate) { // mov r/m64, imm32
        Encode({0xC7}, 0, dst);
        Emit32(src.value);
    } else if (dst.IsReg()) {
        // A register moved onto itself emits no bytes and leaves no entry in the map.
        if (src.IsReg(dst.reg())) return;
        Encode({0x8B}, dst.reg(), src);
    } else {
        Encode({0x89}, src.reg(), dst);
    }
    Note(start, Text("mov", dst, src));
}

void Assembler::MovByte(Mem dst, uint8_t value) {
    size_t start = Size();
    Encode({0xC6}, 0, Operand::M(dst), false);
    Emit8(value);
    Note(start, "mov " + MemText(dst, "BYTE PTR ") + "," + Hex(value));
}

void Assembler::MovByte(Mem dst, Reg low) {
    size_t start = Size();
    Encode({0x88}, low, Operand::M(dst), false);
    Note(start, "mov " + MemText(dst, "BYTE PTR ") + "," + Names8[low]);
}

// With a scale of 1, base and index may trade places: RBP and R13 as the
// base need a displacement, which costs a slower lea.
void Assembler::Lea(Reg dst, Mem src) {
    // [rbp+rax*1] becomes [rax+rbp*1]. A missing base is not caught by the test, since -1 & 7 is
    // 7, and no swap is made when the index would need the displacement too.
    if (src.scale == 1 && src.disp == 0 && src.index != NoReg && (src.base & 7) == 5 &&
        (src.index & 7) != 5)
        std::swap(src.base, src.index);
    size_t start = Size();
    Encode({0x8D}, dst, Operand::M(src));
    Note(start, std::string("lea ") + Names64[dst] + "," + MemText(src, ""));
}

namespace {

struct AluCodes {
    // `ext` goes into ModRM's reg field in the immediate form, where the operations share an
    // opcode; `to_rm` has the r/m operand as destination, `to_reg` the register.
    uint8_t ext, to_rm, to_reg;
    const char* name;
};

// A switch without default: an operation without its codes does not compile.
constexpr AluCodes CodesOf(Alu op) {
    switch (op) {
    case Alu::Add: return {0, 0x01, 0x03, "add"};
    case Alu::Or: return {1, 0x09, 0x0B, "or"};
    case Alu::And: return {4, 0x21, 0x23, "and"};
    case Alu::Sub: return {5, 0x29, 0x2B, "sub"};
    case Alu::Xor: return {6, 0x31, 0x33, "xor"};
    case Alu::Cmp: break;
    }
    return {7, 0x39, 0x3B, "cmp"};
}

} // namespace

void Assembler::Op(Alu op, Operand dst, Operand src) {
    const AluCodes c = CodesOf(op);
    size_t start = Size();
    if (src.kind == Operand::Immediate) {
        // One sign-extended byte serves for -128 to 127; 128 already takes four.
        bool small = FitsInt8(src.value);
        Encode({static_cast<uint8_t>(small ? 0x83 : 0x81)}, c.ext, dst);
        small ? Emit8(src.value) : Emit32(src.value);
    } else if (dst.IsReg()) {
        Encode({c.to_reg}, dst.reg(), src);
    } else {
        Encode({c.to_rm}, src.reg(), dst);
    }
    Note(start, Text(c.name, dst, src));
}

void Assembler::Test(Operand a, Reg b) {
    size_t start = Size();
    Encode({0x85}, b, a);
    Note(start, Text("test", a, Operand::R(b)));
}

void Assembler::Imul(Reg dst, Operand src) {
    size_t start = Size();
    Encode({0x0F, 0xAF}, dst, src);
    Note(start, Text("imul", Operand::R(dst), src));
}

void Assembler::Imul(Reg dst, Operand src, int32_t factor) {
    size_t start = Size();
    if (FitsInt8(factor)) {
        Encode({0x6B}, dst, src);
        Emit8(factor);
    } else {
        Encode({0x69}, dst, src);
        Emit32(factor);
    }
    // A negative factor is shown sign-extended: -3 as 0xfffffffffffffffd.
    Note(start, Text("imul", Operand::R(dst), src) + "," + Hex(static_cast<uint64_t>(factor)));
}

void Assembler::Cmov(Cc cc, Reg dst, Operand src) {
    size_t start = Size();
    Encode({0x0F, static_cast<uint8_t>(0x40 | static_cast<uint8_t>(cc))}, dst, src);
    Note(start, Text(("cmov" + CcName(cc)).c_str(), Operand::R(dst), src));
}

void Assembler::Neg(Operand dst) {
    size_t start = Size();
    // Opcode F7 is shared, and the reg field selects the operation: 3 neg, 4 mul, 5 imul, 6 div, 7
    // idiv.
    Encode({0xF7}, 3, dst);
    Note(start, Text("neg", dst));
}

// Spreads the sign of rax over rdx, which makes the 128-bit dividend that Idiv expects.
void Assembler::Cqo() {
    size_t start = Size();
    Emit8(0x48);
    Emit8(0x99);
    Note(start, "cqo");
}

// The processor raises a divide error for a divisor of 0 and when the quotient does not fit, as in
// INT64_MIN / -1 after Cqo; the caller has to keep these away.
void Assembler::Idiv(Operand divisor) {
    size_t start = Size();
    Encode({0xF7}, 7, divisor);
    Note(start, Text("idiv", divisor));
}

// edx must be below the divisor on entry, or the quotient overflows eax and the processor raises a
// divide error.
void Assembler::Div32(Reg divisor) {
    size_t start = Size();
    Encode({0xF7}, 6, Operand::R(divisor), false);
    Note(start, std::string("div ") + Names32[divisor]);
}

void Assembler::ImulWide(Operand factor) {
    size_t start = Size();
    Encode({0xF7}, 5, factor);
    Note(start, Text("imul", factor));
}

void Assembler::MulWide(Operand factor) {
    size_t start = Size();
    Encode({0xF7}, 4, factor);
    Note(start, Text("mul", factor));
}

void Assembler::Shift(int ext, Reg dst, int bits) {
    // Indexed by `ext`, the operation number in ModRM; the empty entries are not used by Shl, Shr
    // and Sar.
    static const char* const Names[] = {"", "", "", "", "shl", "shr", "", "sar"};
    size_t start = Size();
    // A shift by one has an opcode of its own, which saves the count byte.
    if (bits == 1) {
        Encode({0xD1}, ext, Operand::R(dst));
    } else {
        Encode({0xC1}, ext, Operand::R(dst));
        Emit8(bits);
    }
    Note(start, std::string(Names[ext]) + " " + Names64[dst] + "," +
                    (bits == 1 ? "1" : Hex(static_cast<uint64_t>(bits))));
}

void Assembler::Shl(Reg dst, int bits) { Shift(4, dst, bits); }
void Assembler::Shr(Reg dst, int bits) { Shift(5, dst, bits); }
void Assembler::Sar(Reg dst, int bits) { Shift(7, dst, bits); }

void Assembler::Syscall() {
    size_t start = Size();
    Emit8(0x0F);
    Emit8(0x05);
    Note(start, "syscall");
}

void Assembler::Ret() {
    size_t start = Size();
    Emit8(0xC3);
    Note(start, "ret");
}

void Assembler::Push(Reg r) {
    size_t start = Size();
    // Pushes are 64 bits wide without REX.W; the prefix is there only to reach R8 to R15.
    if (r >= R8) Emit8(0x41);
    Emit8(0x50 + (r & 7));
    Note(start, std::string("push ") + Names64[r]);
    // Set after the bytes are out, so the new depth holds from the next instruction on.
    Depth(depth_ + 8);
}

void Assembler::Push(int32_t value) {
    size_t start = Size();
    if (FitsInt8(value)) {
        Emit8(0x6A);
        Emit8(value);
    } else {
        Emit8(0x68);
        Emit32(value);
    }
    // Widened with its sign first, so the text shows the quadword that lands on the stack.
    Note(start, "push " + Hex(static_cast<uint64_t>(static_cast<int64_t>(value))));
    Depth(depth_ + 8);
}

void Assembler::Pop(Reg r) {
    size_t start = Size();
    if (r >= R8) Emit8(0x41);
    Emit8(0x58 + (r & 7));
    Note(start, std::string("pop ") + Names64[r]);
    Depth(depth_ - 8);
}

void Assembler::Save(Reg r) {
    Push(r);
    // Noted after the push, so depth_ already counts the new slot: from a depth of 8, the register
    // is recorded with 16.
    map_.saves.push_back({Size(), r, depth_});
}

void Assembler::Restore(Reg r) {
    Pop(r);
    // Depth 0 says that the register holds the caller's value again; after a push at a depth of 0
    // or more, Save records at least 8.
    map_.saves.push_back({Size(), r, 0});
}

} // namespace ternok::tools
