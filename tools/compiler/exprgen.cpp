/*
 * Emits x86-64 code that computes an integer expression into a given register, acc, or compares
 * two expressions and leaves the answer in the flags. Into is the way in for each part: it loads a
 * leaf, copies a kept value, or goes through Compute and Work to Binary, which picks the cheapest
 * form and calls Into again for the operands. Temporaries come from the list of free registers,
 * and Pair and ModuloInto turn to the stack when it runs short. Between BeginScope and EndScope,
 * repeats_ counts the uses still to come, kept_ holds repeated parts in registers, and held_ lists
 * those that an unfinished operation still reads.
 */
#include "compiler/exprgen.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "common/internal_error.h"
#include "compiler/ranges.h"

namespace ternok::tools {

namespace {

// A repeated part is kept in a register only while more than this many stay
// free, so that keeping it never sends the rest of the work to the stack.
constexpr int KeepReserve = 2;

Operand R(Reg r) { return Operand::R(r); }

// x * c with c = odd * scale, odd 1, 3, 5 or 9 and scale 2, 4 or 8: what
// one or two lea compute; and x * 7, one lea and a subtraction.
struct ScaledFactor {
    int odd; // -1 for 7: x * 8 - x
    int scale;
};

// For example, 24 has three trailing zero bits and leaves 3, giving {3, 8}; 10 gives {5, 2}. 3 is
// refused for having no factor of 2, and 16 because its scale would be more than lea can encode.
std::optional<ScaledFactor> Scaled(const Expr& e) {
    if (e.kind != ExprKind::Mul) return std::nullopt;
    const Expr* c = IsNum(*e.rhs) ? e.rhs.get() : IsNum(*e.lhs) ? e.lhs.get() : nullptr;
    if (!c || c->value <= 0) return std::nullopt;
    if (c->value == 7) return ScaledFactor{-1, 8};
    uint64_t v = static_cast<uint64_t>(c->value);
    int k = std::countr_zero(v);
    uint64_t odd = v >> k;
    if (k < 1 || k > 3 || (odd != 1 && odd != 3 && odd != 5 && odd != 9)) return std::nullopt;
    return ScaledFactor{static_cast<int>(odd), 1 << k};
}

bool Holds(Relation rel, int64_t a, int64_t b) {
    switch (rel) {
    case Relation::Eq: return a == b;
    case Relation::Ne: return a != b;
    case Relation::Lt: return a < b;
    case Relation::Gt: return a > b;
    case Relation::Le: return a <= b;
    case Relation::Ge: break;
    }
    return a >= b;
}

} // namespace

// The codes for less and greater are the signed ones, as the values are signed.
Cc CcFor(Relation rel) {
    switch (rel) {
    case Relation::Eq: return Cc::E;
    case Relation::Ne: return Cc::Ne;
    case Relation::Lt: return Cc::L;
    case Relation::Gt: return Cc::G;
    case Relation::Le: return Cc::Le;
    case Relation::Ge: break;
    }
    return Cc::Ge;
}

// Registers are taken from the back of the pool, so the last one listed is handed out first and
// one just freed is used again next.
ExprGen::ExprGen(Assembler& as, OutOfLine& cold, const std::vector<Operand>& vars,
                 std::vector<Reg> pool, DivZeroStops& stops)
    : as_(as), cold_(cold), vars_(vars), free_(std::move(pool)), stops_(stops) {}

Operand ExprGen::Leaf(const Expr& e) const {
    if (e.kind == ExprKind::Var) return vars_[static_cast<size_t>(e.var)];
    return Operand::I(e.value);
}

// There must be a free register: pop_back on an empty list is undefined. Code that can do without
// one asks FreeCount first.
Reg ExprGen::Alloc() {
    Reg r = free_.back();
    free_.pop_back();
    return r;
}

void ExprGen::Free(Reg r) { free_.push_back(r); }

// ---- Scopes and repeated parts ----

void ExprGen::BeginScope(const std::vector<ScopeRoot>& roots) {
    for (const ScopeRoot& root : roots) {
        repeats_.Add(*root.expr);
        if (root.assigns != NoVariable) repeats_.Assigned(root.assigns);
    }
}

bool ExprGen::IsKept(const Expr& e) { return !IsLeaf(e) && kept_.count(repeats_.Key(e)) > 0; }

// Records the use of a part whose code is emitted without Into and Compute, so that the counts of
// it and of its own parts stay right.
void ExprGen::Through(const Expr& e) {
    if (IsLeaf(e)) return;
    repeats_.Asked(e);
    repeats_.Opened(e);
}

// A kept value is stale once a variable it reads has changed, so each part that reads var is
// dropped and its register freed.
void ExprGen::Forget(int var) {
    std::erase_if(kept_, [&](const auto& entry) {
        if (!Reads(*entry.second.expr, var)) return false;
        Free(entry.second.reg);
        return true;
    });
}

// Drops the parts kept in the given registers, which go back to the free list; a later use
// computes them afresh.
void ExprGen::ForgetIn(std::initializer_list<Reg> regs) {
    std::erase_if(kept_, [&](const auto& entry) {
        if (std::find(regs.begin(), regs.end(), entry.second.reg) == regs.end()) return false;
        Free(entry.second.reg);
        return true;
    });
}

void ExprGen::EndScope() {
    for (const auto& [key, kept] : kept_) Free(kept.reg);
    kept_.clear();
    repeats_.Clear();
}

// Unlike Take, this only looks: it neither counts a use nor holds a register.
bool ExprGen::InPlace(const Expr& e) { return IsLeaf(e) || IsKept(e); }

// Gives the place of a leaf or a kept part without emitting code. A kept part's register is also
// held: this may be its last use, and ReleaseUsed would otherwise free it while the operand is
// still to be read. Into drops the hold itself, and Compute drops those taken during its work.
std::optional<Operand> ExprGen::Take(const Expr& e) {
    if (IsLeaf(e)) return Leaf(e);
    auto found = kept_.find(repeats_.Key(e));
    if (found == kept_.end()) return std::nullopt;
    repeats_.Asked(e);
    held_.push_back(found->second.reg);
    return R(found->second.reg);
}

std::optional<Operand> ExprGen::Shared(const Expr& e) {
    if (e.kind == ExprKind::Var || IsKept(e)) return Take(e);
    // This use is not yet counted, so 2 means this one and one more. Into counts first and
    // therefore tests for more than 0, which is the same limit.
    if (IsLeaf(e) || repeats_.Left(e) < 2 || FreeCount() <= KeepReserve) return std::nullopt;
    Reg keep = Alloc();
    Compute(e, keep);
    // Kept stores a pointer to the expression, which Forget and ReleaseUsed read, so the tree must
    // live as long as the scope.
    kept_[repeats_.Key(e)] = {keep, &e};
    return Take(e);
}

// Frees the registers of parts that have no use left, except those that an operation under way is
// still to read.
void ExprGen::ReleaseUsed() {
    std::erase_if(kept_, [&](const auto& entry) {
        const Kept& kept = entry.second;
        if (repeats_.Left(*kept.expr) > 0 ||
            std::find(held_.begin(), held_.end(), kept.reg) != held_.end())
            return false;
        Free(kept.reg);
        return true;
    });
}

// ---- Expressions ----

// A part that is asked for again is computed into the register that keeps
// it, so that its later uses do not wait for one more move.
void ExprGen::Into(const Expr& e, Reg acc) {
    if (IsLeaf(e)) return Load(as_, acc, Leaf(e));
    if (auto kept = Take(e)) {
        as_.Mov(R(acc), *kept);
        held_.pop_back();
        return ReleaseUsed();
    }
    // Counted before the test, so that what is left are the later uses only.
    repeats_.Asked(e);
    if (repeats_.Left(e) <= 0 || FreeCount() <= KeepReserve) return Compute(e, acc);
    Reg keep = Alloc();
    Compute(e, keep);
    kept_[repeats_.Key(e)] = {keep, &e};
    as_.Mov(R(acc), R(keep));
}

// The holds taken during the work end here, while those of the enclosing operations, below the old
// size, remain. Only after that can ReleaseUsed free the operands of this operation.
void ExprGen::Compute(const Expr& e, Reg acc) {
    repeats_.Opened(e);
    size_t held = held_.size();
    Work(e, acc);
    held_.resize(held);
    ReleaseUsed();
}

void ExprGen::Work(const Expr& e, Reg acc) {
    if (e.kind != ExprKind::Neg) return Binary(e, acc);
    Into(*e.lhs, acc);
    as_.Neg(R(acc));
}

// The order of the tests matters: remainders and constant operands have shorter code and are
// sought before the general forms, which would accept them too. Where an operand is taken in place
// before the other is computed into acc, acc must not be that operand's register.
void ExprGen::Binary(const Expr& e, Reg acc) {
    if (auto rem = MatchRemainder(e)) {
        Into(*rem->a, acc);
        return RemainderByPowerOfTwo(as_, acc, rem->k, RangeOf(*rem->a).lo >= 0);
    }
    if (auto mod = MatchModulo(e)) return ModuloInto(*mod, acc);
    const Expr& l = *e.lhs;
    const Expr& r = *e.rhs;
    if (e.kind == ExprKind::Div && IsNum(r)) {
        Into(l, acc);
        return DivideBy(acc, e);
    }
    if (e.kind == ExprKind::Mul && (IsNum(l) || IsNum(r))) {
        const Expr& other = IsNum(r) ? l : r;
        int64_t factor = IsNum(r) ? r.value : l.value;
        // A variable or a kept part is multiplied straight from its register or memory, without a
        // copy into acc first.
        if (auto source = Shared(other)) return MultiplyByConstant(as_, acc, *source, factor);
        Into(other, acc);
        return MultiplyByConstant(as_, acc, R(acc), factor);
    }
    // One side times 2, 4 or 8 (times 3, 5 or 9) is added by lea; a temporary
    // is there, since the free registers do not shrink while one is taken.
    for (const auto& [base, scaled] : {std::pair{&l, &r}, {&r, &l}}) {
        if (e.kind != ExprKind::Add || !Scaled(*scaled) || FreeCount() == 0) continue;
        Into(*base, acc);
        // The result can be ignored: the loop has checked both the scale and a free register, the
        // two things for which AddScaled gives up.
        AddScaled(acc, *scaled);
        return;
    }
    if (InPlace(l) && InPlace(r)) return LeafPair(e, acc);
    if (auto right = Take(r)) {
        Into(l, acc);
        return Apply(e, acc, *right, true);
    }
    if (InPlace(l) && e.kind == ExprKind::Sub && FreeCount() > 0) {
        // x - t as x, then minus t: one step after t, where -t + x takes two.
        Operand left = *Take(l);
        Reg t = Alloc();
        Into(r, t);
        Load(as_, acc, left);
        as_.Op(Alu::Sub, R(acc), R(t));
        return Free(t);
    }
    // For a subtraction acc now holds the right side, and Apply forms -r + l.
    if (auto left = Take(l)) {
        Into(r, acc);
        return Apply(e, acc, *left, false);
    }
    Pair(e, acc);
}

// Two operands in place: three-operand forms where there are some.
void ExprGen::LeafPair(const Expr& e, Reg acc) {
    Operand a = *Take(*e.lhs), b = *Take(*e.rhs);
    switch (e.kind) {
    case ExprKind::Add:
        // Addition may swap its operands; with the register in a, 5 + x becomes lea acc, [x + 5].
        if (b.IsReg() && !a.IsReg()) std::swap(a, b);
        if (a.IsReg() && b.IsReg()) return as_.Lea(acc, Mem{a.reg(), b.reg(), 1, 0});
        if (a.IsReg() && b.kind == Operand::Immediate && FitsInt32(b.value))
            return as_.Lea(acc, Mem{a.reg(), NoReg, 1, static_cast<int32_t>(b.value)});
        Load(as_, acc, a);
        return AddTo(as_, acc, b);
    case ExprKind::Sub:
        // x - 5 becomes lea acc, [x - 5]. INT32_MIN is left out because its negation, 2^31, does
        // not fit the 32-bit displacement.
        if (a.IsReg() && b.kind == Operand::Immediate && FitsInt32(b.value) && b.value != INT32_MIN)
            return as_.Lea(acc, Mem{a.reg(), NoReg, 1, static_cast<int32_t>(-b.value)});
        Load(as_, acc, a);
        return SubtractFrom(as_, acc, b);
    case ExprKind::Mul: Load(as_, acc, a); return as_.Imul(acc, b);
    case ExprKind::Div:
        return Divide(as_, cold_, acc, a, b, stops_.At(e.line), Facts(*e.lhs, *e.rhs));
    case ExprKind::Num:
    case ExprKind::Var:
    case ExprKind::Neg: break;
    }
    Unreachable("LeafPair: not an operation of two operands");
}

// Both sides need registers: the one that needs more goes first, the other
// into a register of its own or, when none is left, onto the stack.
void ExprGen::Pair(const Expr& e, Reg acc) {
    const Expr& lhs = *e.lhs;
    const Expr& rhs = *e.rhs;
    // Starting with the side that needs more leaves only one result to hold while the lighter side
    // is computed.
    bool lhs_first = Need(lhs) >= Need(rhs);
    const Expr& first = lhs_first ? lhs : rhs;
    const Expr& second = lhs_first ? rhs : lhs;
    Into(first, acc);
    if (FreeCount() >= Need(second)) {
        Reg t = Alloc();
        Into(second, t);
        Apply(e, acc, R(t), lhs_first);
        return Free(t);
    }
    as_.Push(acc);
    Into(second, acc);
    // The roles have changed: the first side is on the stack and the second in acc, hence
    // !lhs_first.
    Apply(e, acc, Operand::Top(), !lhs_first);
    // Only removes the stack slot. RDX is overwritten here and in other places, so it must be
    // neither in the pool nor the home of a variable.
    as_.Pop(RDX);
}

// The dividend into acc and the divisor in place, in a register of its own,
// or on the stack, as Pair does for a division.
void ExprGen::ModuloInto(const Modulo& m, Reg acc) {
    // The row to stop at is that of the division inside the matched expression.
    int stop = stops_.At(m.division->line);
    DivisionFacts facts = Facts(*m.a, *m.b);
    if (InPlace(*m.a) && InPlace(*m.b)) {
        Operand a = *Take(*m.a);
        return TakeRemainder(as_, cold_, acc, a, *Take(*m.b), stop, facts);
    }
    if (auto b = Take(*m.b)) {
        Into(*m.a, acc);
        return TakeRemainder(as_, cold_, acc, R(acc), *b, stop, facts);
    }
    // The divisor is not in place here, so it is computed into acc and the dividend is read where
    // it is.
    if (auto a = Take(*m.a)) {
        Into(*m.b, acc);
        return TakeRemainder(as_, cold_, acc, *a, R(acc), stop, facts);
    }
    bool a_first = Need(*m.a) >= Need(*m.b);
    const Expr& second = a_first ? *m.b : *m.a;
    Into(a_first ? *m.a : *m.b, acc);
    if (FreeCount() >= Need(second)) {
        Reg t = Alloc();
        Into(second, t);
        if (a_first)
            TakeRemainder(as_, cold_, acc, R(acc), R(t), stop, facts);
        else
            TakeRemainder(as_, cold_, acc, R(t), R(acc), stop, facts);
        return Free(t);
    }
    as_.Push(acc);
    Into(second, acc);
    if (a_first)
        TakeRemainder(as_, cold_, acc, Operand::Top(), R(acc), stop, facts);
    else
        TakeRemainder(as_, cold_, acc, R(acc), Operand::Top(), stop, facts);
    as_.Pop(RDX);
}

// Combines acc with an operand that is ready; acc_is_lhs tells which side acc holds, and the
// result is in acc.
void ExprGen::Apply(const Expr& op, Reg acc, Operand operand, bool acc_is_lhs) {
    switch (op.kind) {
    case ExprKind::Add: return AddTo(as_, acc, operand);
    case ExprKind::Sub:
        if (acc_is_lhs) return SubtractFrom(as_, acc, operand);
        // l - r is formed as -r + l. This holds even if r is the smallest 64-bit number, since
        // both steps wrap around alike.
        as_.Neg(R(acc));
        return AddTo(as_, acc, operand);
    case ExprKind::Mul:
        if (operand.kind == Operand::Immediate)
            return MultiplyByConstant(as_, acc, R(acc), operand.value);
        return as_.Imul(acc, operand);
    case ExprKind::Div:
        // An immediate divisor means that op.rhs is a number, which DivideBy reads from the tree.
        if (acc_is_lhs && operand.kind == Operand::Immediate) return DivideBy(acc, op);
        if (acc_is_lhs)
            return Divide(as_, cold_, acc, R(acc), operand, stops_.At(op.line),
                          Facts(*op.lhs, *op.rhs));
        return Divide(as_, cold_, acc, operand, R(acc), stops_.At(op.line),
                      Facts(*op.lhs, *op.rhs));
    case ExprKind::Num:
    case ExprKind::Var:
    case ExprKind::Neg: break;
    }
    Unreachable("Apply: not an operation of two operands");
}

// A division by the constant 0 goes straight to the stop of its row.
void ExprGen::DivideBy(Reg acc, const Expr& division) {
    int64_t d = division.rhs->value;
    if (d == 0) return as_.Jmp(stops_.At(division.line));
    Range dividend = RangeOf(*division.lhs);
    DivideByConstant(as_, acc, d, dividend.lo >= 0, dividend.hi);
}

// Divisors 0 and -1 are singled out because x86 signed division traps on the first, and on the
// second when the dividend is the smallest number.
DivisionFacts ExprGen::Facts(const Expr& dividend, const Expr& divisor) {
    return {MayBeZeroOrMinusOne(divisor), BothNarrow(dividend, divisor)};
}

// Adds x * c to acc. For c = 12 it emits t = x + x * 2, then acc = acc + t * 4; for c = 7, acc =
// acc + x * 8, then acc - x. It returns false before any code or count, so the caller can still go
// another way.
bool ExprGen::AddScaled(Reg acc, const Expr& other) {
    std::optional<ScaledFactor> factor = Scaled(other);
    if (!factor) return false;
    const Expr& x = IsNum(*other.rhs) ? *other.lhs : *other.rhs;
    bool in_reg = x.kind == ExprKind::Var && vars_[static_cast<size_t>(x.var)].IsReg();
    if (FreeCount() == 0 && (!in_reg || factor->odd > 1)) return false;
    Through(other);
    std::optional<Reg> t;
    // RAX only fills the variable; when x is not in a register, source becomes t before it is
    // read.
    Reg source = in_reg ? vars_[static_cast<size_t>(x.var)].reg() : RAX;
    if (!in_reg) {
        t = Alloc();
        Into(x, *t);
        source = *t;
    }
    if (factor->odd > 1) {
        // A variable's own register must not change, so the multiple goes into a temporary.
        if (!t) t = Alloc();
        as_.Lea(*t, Mem{source, source, factor->odd - 1, 0});
        source = *t;
    }
    as_.Lea(acc, Mem{acc, source, factor->scale, 0});
    if (factor->odd < 0) as_.Op(Alu::Sub, R(acc), R(source));
    if (t) Free(*t);
    return true;
}

// Applies op to a value already in acc and an expression not yet computed. Unless other is a leaf
// or can be added by lea, one register must be free.
void ExprGen::ApplyExpr(const Expr& op, Reg acc, const Expr& other, bool acc_is_lhs) {
    if (op.kind == ExprKind::Add && AddScaled(acc, other)) return;
    if (IsLeaf(other)) return Apply(op, acc, Leaf(other), acc_is_lhs);
    Reg t = Alloc();
    Into(other, t);
    Apply(op, acc, R(t), acc_is_lhs);
    Free(t);
}

// ---- Conditions ----

namespace {

void CompareOperands(Assembler& as, Operand left, Operand right) {
    // test of a register with itself sets the flags for these conditions as cmp with 0 does, in a
    // shorter instruction.
    if (right.kind == Operand::Immediate && right.value == 0 && left.IsReg())
        return as.Test(left, left.reg());
    // cmp takes neither two memory operands nor an immediate beyond 32 bits, so the right side
    // goes through RDX.
    if ((right.kind == Operand::Immediate && !FitsInt32(right.value)) ||
        (left.kind == Operand::Memory && right.kind == Operand::Memory)) {
        Load(as, RDX, right);
        right = Operand::R(RDX);
    }
    as.Op(Alu::Cmp, left, right);
}

} // namespace

// The caller must use the flags before another instruction changes them. Compare opens and ends a
// scope of its own, and EndScope drops everything kept, so it must not be called inside another
// scope.
Flags ExprGen::Compare(const Condition& c) {
    const Expr* l = c.lhs.get();
    const Expr* r = c.rhs.get();
    Relation rel = c.rel;
    // Two numbers need no code: 3 < 5 gives the answer true in the second field.
    if (IsNum(*l) && IsNum(*r)) return {Cc::E, Holds(rel, l->value, r->value)};
    // Brings a number, or a leaf facing a larger expression, to the right: 5 < x becomes x > 5.
    // The left side is then never an immediate, which cmp could not encode.
    if ((IsLeaf(*l) && !IsLeaf(*r)) || (IsNum(*l) && IsLeaf(*r))) {
        std::swap(l, r);
        rel = Mirror(rel);
    }
    // Both sides share one scope, so a part found in both can be computed once.
    BeginScope({{l}, {r}});
    if (IsLeaf(*r)) {
        if (IsLeaf(*l)) {
            CompareOperands(as_, Leaf(*l), Leaf(*r));
        } else {
            Reg t = Alloc();
            Into(*l, t);
            CompareOperands(as_, R(t), Leaf(*r));
            Free(t);
        }
    } else {
        Reg acc = Alloc();
        bool lhs_first = Need(*l) >= Need(*r);
        if (!lhs_first) rel = Mirror(rel); // acc holds the right side
        Into(lhs_first ? *l : *r, acc);
        const Expr& second = lhs_first ? *r : *l;
        if (FreeCount() >= Need(second)) {
            Reg t = Alloc();
            Into(second, t);
            as_.Op(Alu::Cmp, R(acc), R(t));
            Free(t);
        } else {
            as_.Push(acc);
            Into(second, acc);
            as_.Op(Alu::Cmp, Operand::Top(), R(acc)); // the first side is on the stack
            // pop leaves the flags alone, where adding 8 to the stack pointer would destroy the
            // result of the comparison.
            as_.Pop(RDX);
        }
        Free(acc);
    }
    EndScope();
    return {CcFor(rel), std::nullopt};
}

} // namespace ternok::tools
