#include "compiler/codegen.h"

#include "compiler/runtime.h"
#include "compiler/x86.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace ternok::tools {

namespace {

// Registers that hold the most used variables. The runtime's output routine
// keeps them, and neither syscall nor division touches them.
constexpr Reg kVarRegs[] = {RBX, R12, R13, R14, R15, RBP, R8, R9, R10};
// Registers for intermediate results of an expression, innermost last; deeper
// nesting goes to the stack.
constexpr Reg kTempRegs[] = {RSI, RDI, R11};

struct DivMagic {
    int64_t multiplier;
    int shift;
};

// The multiplier and shift that turn n / d into a high multiply for a
// constant d with |d| >= 2 (the classic signed method of Granlund and
// Montgomery).
DivMagic MagicFor(int64_t d) {
    constexpr uint64_t kTwo63 = uint64_t{1} << 63;
    uint64_t ad = d < 0 ? 0 - static_cast<uint64_t>(d) : static_cast<uint64_t>(d);
    uint64_t t = kTwo63 + (static_cast<uint64_t>(d) >> 63);
    uint64_t anc = t - 1 - t % ad;
    int p = 63;
    uint64_t q1 = kTwo63 / anc, r1 = kTwo63 - q1 * anc;
    uint64_t q2 = kTwo63 / ad, r2 = kTwo63 - q2 * ad;
    uint64_t delta = 0;
    do {
        ++p;
        q1 *= 2;
        r1 *= 2;
        if (r1 >= anc) ++q1, r1 -= anc;
        q2 *= 2;
        r2 *= 2;
        if (r2 >= ad) ++q2, r2 -= ad;
        delta = ad - r2;
    } while (q1 < delta || (q1 == delta && r1 == 0));
    uint64_t m = q2 + 1;
    if (d < 0) m = 0 - m;
    return {static_cast<int64_t>(m), p - 64};
}

Cc CcFor(Relation rel) {
    switch (rel) {
    case Relation::kEq:
        return Cc::kE;
    case Relation::kNe:
        return Cc::kNe;
    case Relation::kLt:
        return Cc::kL;
    case Relation::kGt:
        return Cc::kG;
    case Relation::kLe:
        return Cc::kLe;
    case Relation::kGe:
        break;
    }
    return Cc::kGe;
}

// a rel b is the same as b Mirror(rel) a.
Relation Mirror(Relation rel) {
    switch (rel) {
    case Relation::kLt:
        return Relation::kGt;
    case Relation::kGt:
        return Relation::kLt;
    case Relation::kLe:
        return Relation::kGe;
    case Relation::kGe:
        return Relation::kLe;
    default:
        return rel;
    }
}

class Generator {
  public:
    Generator(const Program& program, int64_t dataAddr) : program_(program) {
        PlaceVariables(dataAddr);
        rt_ = DeclareRuntime(as_);
    }

    MachineCode Run() {
        for (Operand loc : vars_)
            if (loc.kind == Operand::kReg) as_.MovImm(static_cast<Reg>(loc.value), 0);
        Block(program_.body);
        EmitExit(as_);
        EmitRuntime(as_, rt_);
        return {as_.Finish(), dataSize_};
    }

  private:
    // ---- Variables ----

    void PlaceVariables(int64_t dataAddr) {
        std::vector<size_t> order(program_.vars.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return program_.weight[a] > program_.weight[b];
        });
        vars_.assign(order.size(), Operand::R(RAX));
        size_t inMemory = 0;
        for (size_t rank = 0; rank < order.size(); ++rank) {
            if (rank < std::size(kVarRegs)) {
                vars_[order[rank]] = Operand::R(kVarRegs[rank]);
            } else {
                vars_[order[rank]] = Operand::M(dataAddr + static_cast<int64_t>(8 * inMemory++));
            }
        }
        dataSize_ = 8 * std::max<size_t>(inMemory, 1);
    }

    // An operand that an instruction can take as it is: a variable or a
    // small constant.
    std::optional<Operand> Direct(const Expr& e) const {
        if (e.kind == ExprKind::kVar) return vars_[static_cast<size_t>(e.var)];
        if (e.kind == ExprKind::kNum && FitsInt32(e.value)) return Operand::I(e.value);
        return std::nullopt;
    }

    // ---- Expressions ----

    // Keeps rax in a temporary while another operand is computed.
    Operand SaveTemp() {
        size_t depth = tempDepth_++;
        if (depth < std::size(kTempRegs)) {
            as_.Mov(Operand::R(kTempRegs[depth]), Operand::R(RAX));
            return Operand::R(kTempRegs[depth]);
        }
        as_.Push(RAX);
        return Operand::R(RCX);
    }

    Operand RestoreTemp() {
        size_t depth = --tempDepth_;
        if (depth < std::size(kTempRegs)) return Operand::R(kTempRegs[depth]);
        as_.Pop(RCX);
        return Operand::R(RCX);
    }

    // The value of `e` into rax.
    void Expression(const Expr& e) {
        switch (e.kind) {
        case ExprKind::kNum:
            return as_.MovImm(RAX, e.value);
        case ExprKind::kVar:
            return as_.Mov(Operand::R(RAX), vars_[static_cast<size_t>(e.var)]);
        case ExprKind::kNeg:
            Expression(*e.lhs);
            return as_.Neg(Operand::R(RAX));
        default:
            return Binary(e);
        }
    }

    void Binary(const Expr& e) {
        if (e.kind == ExprKind::kDiv && e.rhs->kind == ExprKind::kNum) {
            Expression(*e.lhs);
            return DivideByConstant(e.rhs->value);
        }
        bool commutes = e.kind == ExprKind::kAdd || e.kind == ExprKind::kMul;
        const Expr* lhs = e.lhs.get();
        const Expr* rhs = e.rhs.get();
        if (commutes && !Direct(*rhs) && Direct(*lhs)) std::swap(lhs, rhs);
        if (auto operand = Direct(*rhs)) {
            Expression(*lhs);
            return Apply(e.kind, *operand);
        }
        Expression(*rhs);
        SaveTemp();
        Expression(*lhs);
        Apply(e.kind, RestoreTemp());
    }

    // rax = rax op src
    void Apply(ExprKind kind, Operand src) {
        switch (kind) {
        case ExprKind::kAdd:
            return as_.Op(Alu::kAdd, Operand::R(RAX), src);
        case ExprKind::kSub:
            return as_.Op(Alu::kSub, Operand::R(RAX), src);
        case ExprKind::kMul:
            return as_.Imul(RAX, src);
        default:
            return Divide(src);
        }
    }

    // rax = rax / src, after the checks for zero and for -1 (whose quotient
    // of INT64_MIN the processor would trap on; negation wraps it instead).
    void Divide(Operand src) {
        if (src.kind == Operand::kImm) return DivideByConstant(src.value);
        int minusOne = as_.NewLabel(), done = as_.NewLabel();
        if (!src.IsReg(RCX)) as_.Mov(Operand::R(RCX), src);
        as_.Op(Alu::kCmp, Operand::R(RCX), Operand::I(0));
        as_.Jcc(Cc::kE, rt_.divZero);
        as_.Op(Alu::kCmp, Operand::R(RCX), Operand::I(-1));
        as_.Jcc(Cc::kE, minusOne);
        as_.Cqo();
        as_.Idiv(RCX);
        as_.Jmp(done);
        as_.Bind(minusOne);
        as_.Neg(Operand::R(RAX));
        as_.Bind(done);
    }

    void DivideByConstant(int64_t d) {
        if (d == 0) return as_.Jmp(rt_.divZero);
        if (d == 1) return;
        if (d == -1) return as_.Neg(Operand::R(RAX));
        if (d == INT64_MIN) { // no magic number; idiv cannot trap here
            as_.MovImm(RCX, d);
            as_.Cqo();
            return as_.Idiv(RCX);
        }
        DivMagic magic = MagicFor(d);
        as_.Mov(Operand::R(RCX), Operand::R(RAX));
        as_.MovImm(RAX, magic.multiplier);
        as_.MulWide(RCX);
        if (d > 0 && magic.multiplier < 0) as_.Op(Alu::kAdd, Operand::R(RDX), Operand::R(RCX));
        if (d < 0 && magic.multiplier > 0) as_.Op(Alu::kSub, Operand::R(RDX), Operand::R(RCX));
        if (magic.shift > 0) as_.Sar(RDX, magic.shift);
        as_.Mov(Operand::R(RAX), Operand::R(RDX));
        as_.Shr(RAX, 63);
        as_.Op(Alu::kAdd, Operand::R(RAX), Operand::R(RDX));
    }

    // ---- Conditions ----

    // Jumps to `target` when the condition is `when`.
    void Branch(const Condition& c, bool when, int target) {
        const Expr* lhs = c.lhs.get();
        const Expr* rhs = c.rhs.get();
        Relation rel = c.rel;
        if (lhs->kind == ExprKind::kNum && rhs->kind != ExprKind::kNum) {
            std::swap(lhs, rhs);
            rel = Mirror(rel);
        }
        Compare(*lhs, *rhs);
        Cc cc = CcFor(rel);
        as_.Jcc(when ? cc : Negate(cc), target);
    }

    // Sets the flags for lhs - rhs, with operands in place where they can be.
    void Compare(const Expr& lhs, const Expr& rhs) {
        auto left = lhs.kind == ExprKind::kVar ? Direct(lhs) : std::nullopt;
        auto right = Direct(rhs);
        if (left && right) {
            bool mem = left->kind == Operand::kMem;
            if (!mem || right->kind != Operand::kMem) return as_.Op(Alu::kCmp, *left, *right);
        }
        if (right) {
            Expression(lhs);
            return as_.Op(Alu::kCmp, Operand::R(RAX), *right);
        }
        Expression(rhs);
        SaveTemp();
        Expression(lhs);
        as_.Op(Alu::kCmp, Operand::R(RAX), RestoreTemp());
    }

    // ---- Statements ----

    void Block(const std::vector<Stmt>& body) {
        for (const Stmt& s : body) Statement(s);
    }

    void Statement(const Stmt& s) {
        switch (s.kind) {
        case StmtKind::kAssign:
            return Assign(s.var, *s.expr);
        case StmtKind::kOutput:
            Expression(*s.expr);
            return as_.Call(rt_.print);
        case StmtKind::kWhile:
            return While(s);
        case StmtKind::kIf:
            return If(s);
        }
    }

    void Assign(int var, const Expr& e) {
        Operand dst = vars_[static_cast<size_t>(var)];
        if (AssignInPlace(dst, var, e)) return;
        Expression(e);
        as_.Mov(dst, Operand::R(RAX));
    }

    // v := constant, v := w, v := v + x and the like, without going through rax.
    bool AssignInPlace(Operand dst, int var, const Expr& e) {
        auto src = Direct(e);
        bool inReg = dst.kind == Operand::kReg;
        if (src && (inReg || src->kind != Operand::kMem)) {
            if (src->kind == Operand::kImm && inReg)
                as_.MovImm(static_cast<Reg>(dst.value), src->value);
            else
                as_.Mov(dst, *src);
            return true;
        }
        if (e.kind != ExprKind::kAdd && e.kind != ExprKind::kSub && e.kind != ExprKind::kMul)
            return false;
        auto isSelf = [&](const Expr& x) { return x.kind == ExprKind::kVar && x.var == var; };
        const Expr* other = nullptr;
        if (isSelf(*e.lhs))
            other = e.rhs.get();
        else if (e.kind != ExprKind::kSub && isSelf(*e.rhs))
            other = e.lhs.get();
        if (!other) return false;
        auto operand = Direct(*other);
        if (!operand || (!inReg && (operand->kind == Operand::kMem || e.kind == ExprKind::kMul)))
            return false;
        if (e.kind == ExprKind::kMul)
            as_.Imul(static_cast<Reg>(dst.value), *operand);
        else
            as_.Op(e.kind == ExprKind::kAdd ? Alu::kAdd : Alu::kSub, dst, *operand);
        return true;
    }

    // The test stands after the body, so each round takes one branch.
    void While(const Stmt& s) {
        int body = as_.NewLabel(), test = as_.NewLabel();
        as_.Jmp(test);
        as_.Bind(body);
        Block(s.body);
        as_.Bind(test);
        Branch(s.cond, true, body);
    }

    void If(const Stmt& s) {
        int otherwise = as_.NewLabel(), done = as_.NewLabel();
        Branch(s.cond, false, otherwise);
        Block(s.body);
        if (!s.elseBody.empty()) as_.Jmp(done);
        as_.Bind(otherwise);
        Block(s.elseBody);
        as_.Bind(done);
    }

    const Program& program_;
    Assembler as_;
    Runtime rt_{};
    std::vector<Operand> vars_;
    size_t dataSize_ = 0;
    size_t tempDepth_ = 0;
};

} // namespace

MachineCode GenerateCode(const Program& program, int64_t dataAddr) {
    return Generator(program, dataAddr).Run();
}

} // namespace ternok::tools
