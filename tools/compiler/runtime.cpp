#include "compiler/runtime.h"

#include <string_view>

namespace ternok::tools {

namespace {

constexpr int kSysWrite = 1;
constexpr int kSysExitGroup = 231;
constexpr std::string_view kDivZeroMessage = "Деление на ноль\n";

void Exit(Assembler& as, int status) {
    as.MovImm(RDI, status);
    as.MovImm(RAX, kSysExitGroup);
    as.Syscall();
}

// Digits are written backwards into 32 bytes below the stack pointer: at
// most 19 digits, a sign and the newline.
void EmitPrint(Assembler& as, int entry) {
    int positive = as.NewLabel(), digit = as.NewLabel(), write = as.NewLabel();
    as.Bind(entry);
    as.Mov(Operand::R(RDI), Operand::R(RAX)); // the sign, for later
    as.Op(Alu::kSub, Operand::R(RSP), Operand::I(32));
    as.Raw({0x48, 0x8D, 0x74, 0x24, 0x20}); // lea rsi, [rsp+32]
    as.Op(Alu::kSub, Operand::R(RSI), Operand::I(1));
    as.Raw({0xC6, 0x06, '\n'}); // mov byte [rsi], '\n'
    as.Op(Alu::kCmp, Operand::R(RAX), Operand::I(0));
    as.Jcc(Cc::kGe, positive);
    as.Neg(Operand::R(RAX)); // INT64_MIN stays 2^63, right as unsigned
    as.Bind(positive);
    as.MovImm(RCX, 10);
    as.Bind(digit);
    as.MovImm(RDX, 0);
    as.Raw({0x48, 0xF7, 0xF1}); // div rcx (unsigned)
    as.Raw({0x80, 0xC2, '0'});  // add dl, '0'
    as.Op(Alu::kSub, Operand::R(RSI), Operand::I(1));
    as.Raw({0x88, 0x16}); // mov [rsi], dl
    as.Op(Alu::kCmp, Operand::R(RAX), Operand::I(0));
    as.Jcc(Cc::kNe, digit);
    as.Op(Alu::kCmp, Operand::R(RDI), Operand::I(0));
    as.Jcc(Cc::kGe, write);
    as.Op(Alu::kSub, Operand::R(RSI), Operand::I(1));
    as.Raw({0xC6, 0x06, '-'}); // mov byte [rsi], '-'
    as.Bind(write);
    as.Raw({0x48, 0x8D, 0x54, 0x24, 0x20}); // lea rdx, [rsp+32]
    as.Op(Alu::kSub, Operand::R(RDX), Operand::R(RSI));
    as.MovImm(RDI, 1);
    as.MovImm(RAX, kSysWrite);
    as.Syscall();
    as.Op(Alu::kAdd, Operand::R(RSP), Operand::I(32));
    as.Ret();
}

void EmitDivZero(Assembler& as, int entry) {
    int message = as.NewLabel();
    as.Bind(entry);
    as.MovImm(RDX, static_cast<int64_t>(kDivZeroMessage.size()));
    as.LeaRip(RSI, message);
    as.MovImm(RDI, 2);
    as.MovImm(RAX, kSysWrite);
    as.Syscall();
    Exit(as, 1);
    as.Bind(message);
    as.Bytes(kDivZeroMessage.data(), kDivZeroMessage.size());
}

} // namespace

Runtime DeclareRuntime(Assembler& as) { return {as.NewLabel(), as.NewLabel()}; }

void EmitExit(Assembler& as) { Exit(as, 0); }

void EmitRuntime(Assembler& as, const Runtime& rt) {
    EmitPrint(as, rt.print);
    EmitDivZero(as, rt.divZero);
}

} // namespace ternok::tools
