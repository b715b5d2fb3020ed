#include "compiler/runtime.h"

#include <iterator>
#include <map>
#include <string_view>

namespace ternok::tools {

namespace {

constexpr int SysWrite = 1;
constexpr int SysIoctl = 16;
constexpr int SysWritev = 20;
constexpr int SysExitGroup = 231;
constexpr int Tcgets = 0x5401;
constexpr int Eintr = 4;
// The message is this, the row, and DivZeroEnd.
constexpr std::string_view DivZeroMessage = "Деление на ноль (строка ";
constexpr std::string_view DivZeroEnd = ")\n";
// A value takes at most 21 bytes ("-9223372036854775808\n"); it is copied
// into the buffer as three quadwords.
constexpr int Copy = 24;
// The registers the runtime changes that may hold variables: the output
// routine keeps them for the program, the division-by-zero routine, which
// never returns, for the debugger, which finds main's variables through them.
constexpr Reg VariableSaves[] = {RSI, RDI, R11};

void ExitWith(Assembler& as, int status) {
    as.MovImm(RDI, status);
    as.MovImm(RAX, SysExitGroup);
    as.Syscall();
}

// The digits are written backwards below the stack pointer, into the 128
// bytes that no signal delivery touches, then copied into the buffer.
void EmitPrint(Assembler& as, const Runtime& rt) {
    int digit = as.NewLabel(), copy = as.NewLabel(), write = as.NewLabel(), done = as.NewLabel();
    as.Bind(rt.print);
    as.BeginRoutine("_output", Entry::Call);
    for (Reg r : VariableSaves) as.Save(r);
    as.Mov(Operand::R(RDI), Operand::R(RAX)); // the sign, for later
    as.Mov(Operand::R(RCX), Operand::R(RAX)); // the magnitude, as unsigned:
    as.Neg(Operand::R(RCX));                  // INT64_MIN stays 2^63
    as.Cmov(Cc::S, RCX, Operand::R(RAX));
    as.Lea(RSI, Mem{RSP, NoReg, 1, -1});
    as.MovByte(Mem{RSI}, '\n');
    as.Align(16);
    as.Bind(digit); // rcx = rcx / 10, its last digit below rsi
    as.MovImm(RAX, static_cast<int64_t>(0xCCCCCCCCCCCCCCCDull));
    as.MulWide(Operand::R(RCX));
    as.Shr(RDX, 3);
    as.Lea(RAX, Mem{RDX, RDX, 4, 0});
    as.Op(Alu::Add, Operand::R(RAX), Operand::R(RAX));
    as.Op(Alu::Sub, Operand::R(RCX), Operand::R(RAX));
    as.Op(Alu::Add, Operand::R(RCX), Operand::I('0'));
    as.Op(Alu::Sub, Operand::R(RSI), Operand::I(1));
    as.MovByte(Mem{RSI}, RCX);
    as.Mov(Operand::R(RCX), Operand::R(RDX));
    as.Test(Operand::R(RCX), RCX);
    as.Jcc(Cc::Ne, digit);
    as.Test(Operand::R(RDI), RDI);
    as.Jcc(Cc::Ns, copy);
    as.Op(Alu::Sub, Operand::R(RSI), Operand::I(1));
    as.MovByte(Mem{RSI}, '-');
    as.Bind(copy);
    as.Mov(Operand::R(RDX), Operand::M(rt.data.used));
    for (int32_t at = 0; at < Copy; at += 8) {
        as.Mov(Operand::R(RAX), Operand::M(Mem{RSI, NoReg, 1, at}));
        as.Mov(Operand::M(Mem{RDX, NoReg, 1, static_cast<int32_t>(rt.data.buffer + at)}),
               Operand::R(RAX));
    }
    as.Mov(Operand::R(RAX), Operand::R(RSP));
    as.Op(Alu::Sub, Operand::R(RAX), Operand::R(RSI));
    as.Op(Alu::Add, Operand::R(RDX), Operand::R(RAX));
    as.Mov(Operand::M(rt.data.used), Operand::R(RDX));
    as.Op(Alu::Cmp, Operand::M(rt.data.line_mode), Operand::I(0));
    as.Jcc(Cc::Ne, write);
    as.Op(Alu::Cmp, Operand::R(RDX), Operand::I(OutBufferSize - Copy));
    as.Jcc(Cc::A, write);
    as.Bind(done);
    for (auto r = std::rbegin(VariableSaves); r != std::rend(VariableSaves); ++r) as.Restore(*r);
    as.Ret();
    as.Bind(write);
    as.Call(rt.flush);
    as.Jmp(done);
}

// Writes what the buffer holds, again after a short write or EINTR. Any
// other failure (a closed descriptor, a full disk, a pipe without a reader
// when SIGPIPE is ignored) drops the output, as a C program's stdio does.
void EmitFlush(Assembler& as, const Runtime& rt) {
    int loop = as.NewLabel(), done = as.NewLabel();
    as.Bind(rt.flush);
    as.BeginRoutine("_flush", Entry::Call);
    as.MovImm(RSI, rt.data.buffer);
    as.Mov(Operand::R(RDX), Operand::M(rt.data.used));
    as.Bind(loop);
    as.Test(Operand::R(RDX), RDX);
    as.Jcc(Cc::E, done);
    as.MovImm(RDI, 1);
    as.MovImm(RAX, SysWrite);
    as.Syscall();
    as.Op(Alu::Cmp, Operand::R(RAX), Operand::I(-Eintr));
    as.Jcc(Cc::E, loop);
    as.Test(Operand::R(RAX), RAX);
    as.Jcc(Cc::Le, done);
    as.Op(Alu::Add, Operand::R(RSI), Operand::R(RAX));
    as.Op(Alu::Sub, Operand::R(RDX), Operand::R(RAX));
    as.Jmp(loop);
    as.Bind(done);
    as.Mov(Operand::M(rt.data.used), Operand::I(0));
    as.Ret();
}

// The row's digits and the message's end are written backwards below the
// stack pointer, and the message goes out in one writev with the text
// before them, so that it reaches standard error whole.
void EmitDivZero(Assembler& as, const Runtime& rt) {
    int message = as.NewLabel(), digit = as.NewLabel();
    as.Bind(rt.div_zero);
    as.BeginRoutine("_division_by_zero", Entry::Call);
    for (Reg r : VariableSaves) as.Save(r);
    as.Call(rt.flush);
    // The row, which the stub pushed before its return address.
    constexpr int32_t Row = 8 * (1 + static_cast<int32_t>(std::size(VariableSaves)));
    as.Mov(Operand::R(RCX), Operand::M(Mem{RSP, NoReg, 1, Row}));
    as.Mov(Operand::R(RSI), Operand::R(RSP));
    for (auto c = DivZeroEnd.rbegin(); c != DivZeroEnd.rend(); ++c) {
        as.Op(Alu::Sub, Operand::R(RSI), Operand::I(1));
        as.MovByte(Mem{RSI}, static_cast<uint8_t>(*c));
    }
    as.MovImm(RDI, 10);
    as.Bind(digit); // rcx = rcx / 10, its last digit below rsi
    as.Mov(Operand::R(RAX), Operand::R(RCX));
    as.Cqo();
    as.Idiv(Operand::R(RDI));
    as.Op(Alu::Add, Operand::R(RDX), Operand::I('0'));
    as.Op(Alu::Sub, Operand::R(RSI), Operand::I(1));
    as.MovByte(Mem{RSI}, RDX);
    as.Mov(Operand::R(RCX), Operand::R(RAX));
    as.Test(Operand::R(RCX), RCX);
    as.Jcc(Cc::Ne, digit);
    // Two iovecs further down the red zone: the text, then the digits.
    constexpr int32_t Iov = -64;
    as.LeaRip(RAX, message);
    as.Mov(Operand::M(Mem{RSP, NoReg, 1, Iov}), Operand::R(RAX));
    as.Mov(Operand::M(Mem{RSP, NoReg, 1, Iov + 8}),
           Operand::I(static_cast<int64_t>(DivZeroMessage.size())));
    as.Mov(Operand::M(Mem{RSP, NoReg, 1, Iov + 16}), Operand::R(RSI));
    as.Mov(Operand::R(RAX), Operand::R(RSP));
    as.Op(Alu::Sub, Operand::R(RAX), Operand::R(RSI));
    as.Mov(Operand::M(Mem{RSP, NoReg, 1, Iov + 24}), Operand::R(RAX));
    as.Lea(RSI, Mem{RSP, NoReg, 1, Iov});
    as.MovImm(RDX, 2);
    as.MovImm(RDI, 2);
    as.MovImm(RAX, SysWritev);
    as.Syscall();
    ExitWith(as, 1);
    as.BeginData("_division_by_zero_message");
    as.Bind(message);
    as.Bytes(DivZeroMessage.data(), DivZeroMessage.size());
}

} // namespace

std::vector<DataSymbol> RuntimeSymbols(const RuntimeData& data) {
    return {{"_output_used", data.used, 8},
            {"_output_line_mode", data.line_mode, 8},
            {"_output_buffer", data.buffer, OutBufferSize}};
}

Runtime DeclareRuntime(Assembler& as, RuntimeData data) {
    return {data, as.NewLabel(), as.NewLabel(), as.NewLabel()};
}

int DivZeroStops::At(int row) {
    labels_.emplace_back(row, as_.NewLabel());
    return labels_.back().second;
}

// A division whose divisor cannot be zero never jumps to its label and gets
// no stub.
void DivZeroStops::Emit() {
    std::map<std::pair<int, int>, std::vector<int>> stubs; // (row, depth) -> labels
    for (const auto& [row, label] : labels_)
        if (int depth = as_.JumpDepth(label); depth >= 0) stubs[{row, depth}].push_back(label);
    for (const auto& [stub, labels] : stubs) {
        for (int label : labels) as_.Bind(label);
        as_.Row(stub.first);
        as_.Push(stub.first);
        as_.Call(div_zero_);
    }
    labels_.clear();
}

// isatty(1), as ioctl(1, TCGETS) into the red zone.
void EmitStart(Assembler& as, const Runtime& rt) {
    int not_terminal = as.NewLabel();
    as.MovImm(RDI, 1);
    as.MovImm(RSI, Tcgets);
    as.Lea(RDX, Mem{RSP, NoReg, 1, -64});
    as.MovImm(RAX, SysIoctl);
    as.Syscall();
    as.Test(Operand::R(RAX), RAX);
    as.Jcc(Cc::Ne, not_terminal);
    as.Mov(Operand::M(rt.data.line_mode), Operand::I(1));
    as.Bind(not_terminal);
}

void EmitExit(Assembler& as, const Runtime& rt) {
    as.Call(rt.flush);
    ExitWith(as, 0);
}

void EmitRuntime(Assembler& as, const Runtime& rt) {
    EmitPrint(as, rt);
    EmitFlush(as, rt);
    EmitDivZero(as, rt);
}

} // namespace ternok::tools
