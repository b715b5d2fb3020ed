// The plain code of -O0: each variable in its quadword of memory, each
// expression computed into rax step by step as written, the left side of an
// operation kept on the stack while the right one is computed, a loop's test
// at its head, and nothing carried from one statement to the next.
#include <optional>

#include "compiler/codegen.h"
#include "compiler/exprgen.h"
#include "compiler/runtime.h"
#include "compiler/x86.h"

namespace ternok::tools {

namespace {

Operand R(Reg r) { return Operand::R(r); }

class PlainGenerator {
  public:
    PlainGenerator(const Program& program, int64_t data_addr) : program_(program) {
        rt_data_ = {data_addr, data_addr + 8, 0};
        for (size_t v = 0; v < program.vars.size(); ++v)
            addr_.push_back(data_addr + 16 + static_cast<int64_t>(8 * v));
        data_size_ = 16 + 8 * program.vars.size();
        rt_data_.buffer = data_addr + static_cast<int64_t>(data_size_);
        rt_ = DeclareRuntime(as_, rt_data_);
        stops_.emplace(as_, rt_.div_zero);
    }

    MachineCode Run() {
        as_.BeginRoutine("main", Entry::Start);
        as_.Row(program_.begin_line);
        for (size_t v = 0; v < addr_.size(); ++v)
            as_.Place(static_cast<int>(v), Location{true, addr_[v]});
        EmitStart(as_, rt_);
        Block(program_.body);
        as_.Row(program_.end_line);
        EmitExit(as_, rt_);
        stops_->Emit();
        EmitRuntime(as_, rt_);
        std::vector<uint8_t> text = as_.Finish();
        return {std::move(text), as_.map(), data_size_ + static_cast<size_t>(OutBufferSize),
                RuntimeSymbols(rt_data_), program_.vars};
    }

  private:
    Operand Var(int var) const { return Operand::M(addr_[static_cast<size_t>(var)]); }

    // ---- Expressions into rax ----

    void Value(const Expr& e) {
        switch (e.kind) {
        case ExprKind::Num: return as_.MovImm(RAX, e.value);
        case ExprKind::Var: return as_.Mov(R(RAX), Var(e.var));
        case ExprKind::Neg: Value(*e.lhs); return as_.Neg(R(RAX));
        case ExprKind::Add: Operands(*e.lhs, *e.rhs); return as_.Op(Alu::Add, R(RAX), R(RCX));
        case ExprKind::Sub: Operands(*e.lhs, *e.rhs); return as_.Op(Alu::Sub, R(RAX), R(RCX));
        case ExprKind::Mul: Operands(*e.lhs, *e.rhs); return as_.Imul(RAX, R(RCX));
        case ExprKind::Div: Operands(*e.lhs, *e.rhs); return Divide(e.line);
        }
    }

    // The left side into rax, the right one into rcx.
    void Operands(const Expr& lhs, const Expr& rhs) {
        Value(lhs);
        as_.Push(RAX);
        Value(rhs);
        as_.Mov(R(RCX), R(RAX));
        as_.Pop(RAX);
    }

    // rax / rcx: by 0 the program stops, naming the division's row; by -1 it
    // is a negation, which wraps where the processor's division would trap.
    void Divide(int row) {
        int divide = as_.NewLabel(), done = as_.NewLabel();
        as_.Test(R(RCX), RCX);
        as_.Jcc(Cc::E, stops_->At(row));
        as_.Op(Alu::Cmp, R(RCX), Operand::I(-1));
        as_.Jcc(Cc::Ne, divide);
        as_.Neg(R(RAX));
        as_.Jmp(done);
        as_.Bind(divide);
        as_.Cqo();
        as_.Idiv(R(RCX));
        as_.Bind(done);
    }

    // Jumps to `target` when the condition does not hold.
    void Unless(const Condition& c, int target) {
        Operands(*c.lhs, *c.rhs);
        as_.Op(Alu::Cmp, R(RAX), R(RCX));
        as_.Jcc(Negate(CcFor(c.rel)), target);
    }

    // ---- Statements ----

    void Block(const std::vector<Stmt>& body) {
        for (const Stmt& s : body) Statement(s);
    }

    void Statement(const Stmt& s) {
        as_.Row(s.line);
        switch (s.kind) {
        case StmtKind::Assign: Value(*s.expr); return as_.Mov(Var(s.var), R(RAX));
        case StmtKind::Output: Value(*s.expr); return as_.Call(rt_.print);
        case StmtKind::While: return While(s);
        case StmtKind::If: return If(s);
        }
    }

    void While(const Stmt& s) {
        int head = as_.NewLabel(), done = as_.NewLabel();
        as_.Bind(head);
        Unless(s.cond, done);
        Block(s.body);
        as_.Jmp(head);
        as_.Bind(done);
    }

    void If(const Stmt& s) {
        int otherwise = as_.NewLabel(), done = as_.NewLabel();
        Unless(s.cond, otherwise);
        Block(s.body);
        if (!s.else_body.empty()) as_.Jmp(done);
        as_.Bind(otherwise);
        Block(s.else_body);
        as_.Bind(done);
    }

    const Program& program_;
    Assembler as_;
    RuntimeData rt_data_{};
    Runtime rt_{};
    std::optional<DivZeroStops> stops_;
    std::vector<int64_t> addr_; // of each variable
    size_t data_size_ = 0;
};

static_assert(static_cast<int>(Relation::Ge) == 5, "Unless' table follows the relations");

} // namespace

MachineCode GeneratePlainCode(const Program& program, int64_t data_addr) {
    return PlainGenerator(program, data_addr).Run();
}

} // namespace ternok::tools
