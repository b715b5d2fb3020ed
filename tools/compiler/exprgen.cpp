#include "compiler/exprgen.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace ternok::tools {

namespace {

// A repeated part is kept in a register only while more than this many stay
// free, so that keeping it never sends the rest of the work to the stack.
constexpr int kKeepReserve = 2;

Operand R(Reg r) { return Operand::R(r); }

Cc CcFor(Relation rel) {
    switch (rel) {
    case Relation::kEq: return Cc::kE;
    case Relation::kNe: return Cc::kNe;
    case Relation::kLt: return Cc::kL;
    case Relation::kGt: return Cc::kG;
    case Relation::kLe: return Cc::kLe;
    case Relation::kGe: break;
    }
    return Cc::kGe;
}

// a rel b is the same as b Mirror(rel) a.
Relation Mirror(Relation rel) {
    switch (rel) {
    case Relation::kLt: return Relation::kGt;
    case Relation::kGt: return Relation::kLt;
    case Relation::kLe: return Relation::kGe;
    case Relation::kGe: return Relation::kLe;
    default: return rel;
    }
}

// x * c with c = odd * scale, odd 1, 3, 5 or 9 and scale 2, 4 or 8: what
// one or two lea compute.
struct ScaledFactor {
    int odd;
    int scale;
};

std::optional<ScaledFactor> Scaled(const Expr& e) {
    if (e.kind != ExprKind::kMul) return std::nullopt;
    const Expr* c = IsNum(*e.rhs) ? e.rhs.get() : IsNum(*e.lhs) ? e.lhs.get() : nullptr;
    if (!c || c->value <= 0) return std::nullopt;
    uint64_t v = static_cast<uint64_t>(c->value);
    int k = std::countr_zero(v);
    uint64_t odd = v >> k;
    if (k < 1 || k > 3 || (odd != 1 && odd != 3 && odd != 5 && odd != 9)) return std::nullopt;
    return ScaledFactor{static_cast<int>(odd), 1 << k};
}

bool Holds(Relation rel, int64_t a, int64_t b) {
    switch (rel) {
    case Relation::kEq: return a == b;
    case Relation::kNe: return a != b;
    case Relation::kLt: return a < b;
    case Relation::kGt: return a > b;
    case Relation::kLe: return a <= b;
    case Relation::kGe: break;
    }
    return a >= b;
}

} // namespace

ExprGen::ExprGen(Assembler& as, OutOfLine& cold, const std::vector<Operand>& vars,
                 std::vector<Reg> pool, int divZero)
    : as_(as), cold_(cold), vars_(vars), free_(std::move(pool)), divZero_(divZero) {}

Operand ExprGen::Leaf(const Expr& e) const {
    if (e.kind == ExprKind::kVar) return vars_[static_cast<size_t>(e.var)];
    return Operand::I(e.value);
}

Reg ExprGen::Alloc() {
    Reg r = free_.back();
    free_.pop_back();
    return r;
}

void ExprGen::Free(Reg r) { free_.push_back(r); }

// ---- Scopes and repeated parts ----

void ExprGen::BeginScope(const std::vector<const Expr*>& roots) {
    for (const Expr* root : roots) repeats_.Add(*root);
}

bool ExprGen::IsKept(const Expr& e) { return !IsLeaf(e) && kept_.count(repeats_.Key(e)) > 0; }

void ExprGen::Forget(int var) {
    std::erase_if(kept_, [&](const auto& entry) {
        if (!Reads(*entry.second.expr, var)) return false;
        Free(entry.second.reg);
        return true;
    });
}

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

bool ExprGen::TakeCached(const Expr& e, Reg acc) {
    auto found = kept_.find(repeats_.Key(e));
    if (found == kept_.end()) return false;
    as_.Mov(R(acc), R(found->second.reg));
    if (--found->second.uses == 0) {
        Free(found->second.reg);
        kept_.erase(found);
    }
    return true;
}

bool ExprGen::InPlace(const Expr& e) { return IsLeaf(e) || IsKept(e); }

Operand ExprGen::Place(const Expr& e) {
    if (IsLeaf(e)) return Leaf(e);
    Kept& kept = kept_.at(repeats_.Key(e));
    --kept.uses;
    return R(kept.reg);
}

std::optional<Operand> ExprGen::Shared(const Expr& e) {
    if (e.kind == ExprKind::kVar || IsKept(e)) return Place(e);
    int count = IsLeaf(e) ? 0 : repeats_.Count(e);
    if (count < 2 || FreeCount() <= kKeepReserve) return std::nullopt;
    Reg keep = Alloc();
    Compute(e, keep);
    ReleaseUsed();
    kept_[repeats_.Key(e)] = {keep, count, &e};
    return Place(e);
}

void ExprGen::ReleaseUsed() {
    std::erase_if(kept_, [&](const auto& entry) {
        if (entry.second.uses > 0) return false;
        Free(entry.second.reg);
        return true;
    });
}

// ---- Expressions ----

// A part that is asked for again is computed into the register that keeps
// it, so that its later uses do not wait for one more move.
void ExprGen::Into(const Expr& e, Reg acc) {
    if (IsLeaf(e)) return Load(as_, acc, Leaf(e));
    if (TakeCached(e, acc)) return;
    int count = repeats_.Count(e);
    if (count < 2 || FreeCount() <= kKeepReserve) {
        Compute(e, acc);
        return ReleaseUsed();
    }
    Reg keep = Alloc();
    Compute(e, keep);
    ReleaseUsed();
    kept_[repeats_.Key(e)] = {keep, count - 1, &e};
    as_.Mov(R(acc), R(keep));
}

void ExprGen::Compute(const Expr& e, Reg acc) {
    if (e.kind != ExprKind::kNeg) return Binary(e, acc);
    Into(*e.lhs, acc);
    as_.Neg(R(acc));
}

void ExprGen::Binary(const Expr& e, Reg acc) {
    if (auto rem = MatchRemainder(e)) {
        Into(*rem->a, acc);
        return RemainderByPowerOfTwo(as_, acc, rem->k);
    }
    const Expr& l = *e.lhs;
    const Expr& r = *e.rhs;
    if (e.kind == ExprKind::kDiv && IsNum(r)) {
        Into(l, acc);
        return DivideByConstant(as_, acc, r.value, divZero_);
    }
    if (e.kind == ExprKind::kMul && (IsNum(l) || IsNum(r))) {
        const Expr& other = IsNum(r) ? l : r;
        int64_t factor = IsNum(r) ? r.value : l.value;
        if (auto source = Shared(other)) return MultiplyByConstant(as_, acc, *source, factor);
        Into(other, acc);
        return MultiplyByConstant(as_, acc, R(acc), factor);
    }
    // One side times 2, 4 or 8 (times 3, 5 or 9) is added by lea; a temporary
    // is there, since the free registers do not shrink while one is taken.
    for (const auto& [base, scaled] : {std::pair{&l, &r}, {&r, &l}}) {
        if (e.kind != ExprKind::kAdd || !Scaled(*scaled) || FreeCount() == 0) continue;
        Into(*base, acc);
        AddScaled(acc, *scaled);
        return;
    }
    if (InPlace(l) && InPlace(r)) return LeafPair(e, acc);
    if (InPlace(r)) {
        Into(l, acc);
        return Apply(e.kind, acc, Place(r), true);
    }
    if (InPlace(l) && e.kind == ExprKind::kSub && FreeCount() > 0) {
        // x - t as x, then minus t: one step after t, where -t + x takes two.
        Reg t = Alloc();
        Into(r, t);
        Load(as_, acc, Place(l));
        as_.Op(Alu::kSub, R(acc), R(t));
        return Free(t);
    }
    if (InPlace(l)) {
        Into(r, acc);
        return Apply(e.kind, acc, Place(l), false);
    }
    Pair(e.kind, l, r, acc);
}

// Two operands in place: three-operand forms where there are some.
void ExprGen::LeafPair(const Expr& e, Reg acc) {
    Operand a = Place(*e.lhs), b = Place(*e.rhs);
    switch (e.kind) {
    case ExprKind::kAdd:
        if (b.IsReg() && !a.IsReg()) std::swap(a, b);
        if (a.IsReg() && b.IsReg()) return as_.Lea(acc, Mem{a.reg(), b.reg(), 1, 0});
        if (a.IsReg() && b.kind == Operand::kImm && FitsInt32(b.value))
            return as_.Lea(acc, Mem{a.reg(), kNoReg, 1, static_cast<int32_t>(b.value)});
        Load(as_, acc, a);
        return AddTo(as_, acc, b);
    case ExprKind::kSub:
        if (a.IsReg() && b.kind == Operand::kImm && FitsInt32(b.value) && b.value != INT32_MIN)
            return as_.Lea(acc, Mem{a.reg(), kNoReg, 1, static_cast<int32_t>(-b.value)});
        Load(as_, acc, a);
        return SubtractFrom(as_, acc, b);
    case ExprKind::kMul: Load(as_, acc, a); return as_.Imul(acc, b);
    default: return Divide(as_, cold_, acc, a, b, divZero_);
    }
}

// Both sides need registers: the one that needs more goes first, the other
// into a register of its own or, when none is left, onto the stack.
void ExprGen::Pair(ExprKind op, const Expr& lhs, const Expr& rhs, Reg acc) {
    bool lhsFirst = Need(lhs) >= Need(rhs);
    const Expr& first = lhsFirst ? lhs : rhs;
    const Expr& second = lhsFirst ? rhs : lhs;
    Into(first, acc);
    if (FreeCount() >= Need(second)) {
        Reg t = Alloc();
        Into(second, t);
        Apply(op, acc, R(t), lhsFirst);
        return Free(t);
    }
    as_.Push(acc);
    Into(second, acc);
    Apply(op, acc, Operand::Top(), !lhsFirst);
    as_.Pop(RDX);
}

void ExprGen::Apply(ExprKind op, Reg acc, Operand operand, bool accIsLhs) {
    switch (op) {
    case ExprKind::kAdd: return AddTo(as_, acc, operand);
    case ExprKind::kSub:
        if (accIsLhs) return SubtractFrom(as_, acc, operand);
        as_.Neg(R(acc));
        return AddTo(as_, acc, operand);
    case ExprKind::kMul:
        if (operand.kind == Operand::kImm)
            return MultiplyByConstant(as_, acc, R(acc), operand.value);
        return as_.Imul(acc, operand);
    default:
        if (accIsLhs && operand.kind == Operand::kImm)
            return DivideByConstant(as_, acc, operand.value, divZero_);
        if (accIsLhs) return Divide(as_, cold_, acc, R(acc), operand, divZero_);
        return Divide(as_, cold_, acc, operand, R(acc), divZero_);
    }
}

bool ExprGen::AddScaled(Reg acc, const Expr& other) {
    std::optional<ScaledFactor> factor = Scaled(other);
    if (!factor) return false;
    const Expr& x = IsNum(*other.rhs) ? *other.lhs : *other.rhs;
    bool inReg = x.kind == ExprKind::kVar && vars_[static_cast<size_t>(x.var)].IsReg();
    if (FreeCount() == 0 && (!inReg || factor->odd > 1)) return false;
    std::optional<Reg> t;
    Reg source = inReg ? vars_[static_cast<size_t>(x.var)].reg() : RAX;
    if (!inReg) {
        t = Alloc();
        Into(x, *t);
        source = *t;
    }
    if (factor->odd > 1) {
        if (!t) t = Alloc();
        as_.Lea(*t, Mem{source, source, factor->odd - 1, 0});
        source = *t;
    }
    as_.Lea(acc, Mem{acc, source, factor->scale, 0});
    if (t) Free(*t);
    return true;
}

void ExprGen::ApplyExpr(ExprKind op, Reg acc, const Expr& other, bool accIsLhs) {
    if (op == ExprKind::kAdd && AddScaled(acc, other)) return;
    if (IsLeaf(other)) return Apply(op, acc, Leaf(other), accIsLhs);
    Reg t = Alloc();
    Into(other, t);
    Apply(op, acc, R(t), accIsLhs);
    Free(t);
}

// ---- Conditions ----

namespace {

void CompareOperands(Assembler& as, Operand left, Operand right) {
    if (right.kind == Operand::kImm && right.value == 0 && left.IsReg())
        return as.Test(left, left.reg());
    if ((right.kind == Operand::kImm && !FitsInt32(right.value)) ||
        (left.kind == Operand::kMem && right.kind == Operand::kMem)) {
        Load(as, RDX, right);
        right = Operand::R(RDX);
    }
    as.Op(Alu::kCmp, left, right);
}

} // namespace

Flags ExprGen::Compare(const Condition& c) {
    const Expr* l = c.lhs.get();
    const Expr* r = c.rhs.get();
    Relation rel = c.rel;
    if (IsNum(*l) && IsNum(*r)) return {Cc::kE, Holds(rel, l->value, r->value)};
    if ((IsLeaf(*l) && !IsLeaf(*r)) || (IsNum(*l) && IsLeaf(*r))) {
        std::swap(l, r);
        rel = Mirror(rel);
    }
    BeginScope({l, r});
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
        bool lhsFirst = Need(*l) >= Need(*r);
        if (!lhsFirst) rel = Mirror(rel); // acc holds the right side
        Into(lhsFirst ? *l : *r, acc);
        const Expr& second = lhsFirst ? *r : *l;
        if (FreeCount() >= Need(second)) {
            Reg t = Alloc();
            Into(second, t);
            as_.Op(Alu::kCmp, R(acc), R(t));
            Free(t);
        } else {
            as_.Push(acc);
            Into(second, acc);
            as_.Op(Alu::kCmp, Operand::Top(), R(acc)); // the first side is on the stack
            as_.Pop(RDX);
        }
        Free(acc);
    }
    EndScope();
    return {CcFor(rel), std::nullopt};
}

} // namespace ternok::tools
