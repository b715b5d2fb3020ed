// Value ranges. Each read of a variable learns the least and greatest value
// the variable can hold there (Expr::lo, hi), from what the program assigns
// and what conditions say on the way:
//
//   v := e                     v in RangeOf(e)
//   while x < e do B od        x < e in B at first; x >= e after the loop
//   if x > e then A else B fi  x > e in A, x <= e in B; either after it
//                              (only A or B where the ranges decide x > e)
//
// A loop's ranges are found by going round it until a round ends within
// them, a range that keeps growing being widened step by step; a
// program too deep to go round in the time allowed gets all values for
// what its loops assign. The code generator uses the ranges for shorter
// divisions and remainders: by shifts for values that are never negative,
// without the tests for 0 and -1 where the divisor is neither.
#include "compiler/ranges.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "common/internal_error.h"
#include "compiler/exprinfo.h"
#include "compiler/optimise.h"
#include "compiler/tree.h"

namespace ternok::tools {

namespace {

// Sums and products of two 64-bit values, exactly.
__extension__ typedef __int128 Wide;
constexpr Range All{};

// No range is empty: one that would be (a remainder by a divisor that can
// only be 0, whose division always stops the program first) holds all
// values, which is never wrong, and its bounds stay safe to divide by.
Range FromWide(Wide lo, Wide hi) {
    if (lo < INT64_MIN || hi > INT64_MAX || lo > hi) return All;
    return {static_cast<int64_t>(lo), static_cast<int64_t>(hi)};
}

Range Join(Range a, Range b) { return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)}; }

Range Corners(std::initializer_list<Wide> values) {
    return FromWide(std::min(values), std::max(values));
}

Range Quotient(Range a, Range b) {
    // A divisor that can be -1 with the dividend INT64_MIN wraps.
    if (b.Has(-1) && a.Has(INT64_MIN)) return All;
    if (b.lo >= 1 || b.hi <= -1)
        return Corners(
            {Wide{a.lo} / b.lo, Wide{a.lo} / b.hi, Wide{a.hi} / b.lo, Wide{a.hi} / b.hi});
    // Divisors of both signs: at most the dividend's magnitude.
    Wide m = std::max(-Wide{a.lo}, Wide{a.hi});
    return FromWide(-m, m);
}

// a - a / b * b: never larger in magnitude than a or than b less one, and
// of a's sign.
Range Rest(Range a, Range b) {
    Wide bound = std::max(-Wide{b.lo}, Wide{b.hi}) - 1;
    Wide hi = a.hi < 0 ? 0 : std::min(Wide{a.hi}, bound);
    Wide lo = a.lo > 0 ? 0 : std::max(Wide{a.lo}, -bound);
    return FromWide(lo, hi);
}

} // namespace

Range RangeOf(const Expr& e) {
    switch (e.kind) {
    case ExprKind::Num: return {e.value, e.value};
    case ExprKind::Var: return {e.lo, e.hi};
    case ExprKind::Neg: {
        Range a = RangeOf(*e.lhs);
        return FromWide(-Wide{a.hi}, -Wide{a.lo});
    }
    case ExprKind::Add:
    case ExprKind::Sub:
    case ExprKind::Mul:
    case ExprKind::Div: break;
    }
    if (auto rem = MatchRemainder(e)) {
        int64_t c = int64_t{1} << rem->k;
        return Rest(RangeOf(*rem->a), {c, c});
    }
    if (auto mod = MatchAnyRemainder(e)) return Rest(RangeOf(*mod->a), RangeOf(*mod->b));
    Range a = RangeOf(*e.lhs), b = RangeOf(*e.rhs);
    switch (e.kind) {
    case ExprKind::Add: return FromWide(Wide{a.lo} + b.lo, Wide{a.hi} + b.hi);
    case ExprKind::Sub: return FromWide(Wide{a.lo} - b.hi, Wide{a.hi} - b.lo);
    case ExprKind::Mul: {
        // Corners of products of up to 2^126 fit; beyond that all values.
        auto limit = [](Range r) { return r.Within(-(int64_t{1} << 62), int64_t{1} << 62); };
        if (!limit(a) || !limit(b)) return All;
        return Corners(
            {Wide{a.lo} * b.lo, Wide{a.lo} * b.hi, Wide{a.hi} * b.lo, Wide{a.hi} * b.hi});
    }
    case ExprKind::Div: return Quotient(a, b);
    case ExprKind::Num:
    case ExprKind::Var:
    case ExprKind::Neg: break;
    }
    Unreachable("RangeOf: not an operation of two operands");
}

bool MayBeZeroOrMinusOne(const Expr& divisor) {
    Range r = RangeOf(divisor);
    return r.Has(0) || r.Has(-1);
}

bool BothNarrow(const Expr& dividend, const Expr& divisor) {
    constexpr int64_t Narrow = (int64_t{1} << 32) - 1;
    return RangeOf(dividend).Within(0, Narrow) && RangeOf(divisor).Within(0, Narrow);
}

namespace {

// Whether `e` divides by a value that can be 0.
bool MayDivideByZero(const Expr& e) {
    if (e.kind == ExprKind::Div && RangeOf(*e.rhs).Has(0)) return true;
    return (e.lhs && MayDivideByZero(*e.lhs)) || (e.rhs && MayDivideByZero(*e.rhs));
}

} // namespace

std::optional<bool> KnownCondition(const Condition& c) {
    if (MayDivideByZero(*c.lhs) || MayDivideByZero(*c.rhs)) return std::nullopt;
    Range a = RangeOf(*c.lhs), b = RangeOf(*c.rhs);
    auto decided = [](bool always, bool never) {
        return always ? std::optional(true) : never ? std::optional(false) : std::nullopt;
    };
    bool same = a.lo == a.hi && b.lo == b.hi && a.lo == b.lo;
    bool apart = a.hi < b.lo || b.hi < a.lo;
    switch (c.rel) {
    case Relation::Eq: return decided(same, apart);
    case Relation::Ne: return decided(apart, same);
    case Relation::Lt: return decided(a.hi < b.lo, a.lo >= b.hi);
    case Relation::Le: return decided(a.hi <= b.lo, a.lo > b.hi);
    case Relation::Gt: return decided(a.lo > b.hi, a.hi <= b.lo);
    case Relation::Ge: break;
    }
    return decided(a.lo >= b.hi, a.hi < b.lo);
}

// ---- The pass ----

namespace {

// How many statements the pass may go through in all, rounds of loops
// counted; past that, loops are taken in one round with all values for
// what they assign.
constexpr long Budget = 200000;
// Widening ends every loop after a few rounds; this only bounds it.
constexpr int MaxRounds = 40;

using State = std::vector<Range>;

State JoinStates(const State& a, const State& b) {
    State j(a.size());
    for (size_t v = 0; v < a.size(); ++v) j[v] = Join(a[v], b[v]);
    return j;
}

// Where a range that keeps growing is widened to: the next of these on its
// side. Each side passes each at most once, so a loop is gone round only a
// few times; the values are where arithmetic and the code change.
constexpr int64_t Steps[] = {
    INT64_MIN, -(int64_t{1} << 62),    -(int64_t{1} << 32),    -(int64_t{1} << 31), -1,       0,
    1,         (int64_t{1} << 31) - 1, (int64_t{1} << 32) - 1, int64_t{1} << 62,    INT64_MAX};

// `last`, grown to the next step on each side where `next` went beyond it.
State Widen(const State& last, const State& next) {
    State w = last;
    for (size_t v = 0; v < last.size(); ++v) {
        if (next[v].lo < last[v].lo)
            w[v].lo = *std::find_if(std::rbegin(Steps), std::rend(Steps),
                                    [&](int64_t s) { return s <= next[v].lo; });
        if (next[v].hi > last[v].hi)
            w[v].hi = *std::find_if(std::begin(Steps), std::end(Steps),
                                    [&](int64_t s) { return s >= next[v].hi; });
    }
    return w;
}

// Whether every range of `inner` lies within that of `outer`.
bool Within(const State& inner, const State& outer) {
    for (size_t v = 0; v < inner.size(); ++v)
        if (inner[v].lo < outer[v].lo || inner[v].hi > outer[v].hi) return false;
    return true;
}

Relation Opposite(Relation rel) {
    switch (rel) {
    case Relation::Eq: return Relation::Ne;
    case Relation::Ne: return Relation::Eq;
    case Relation::Lt: return Relation::Ge;
    case Relation::Gt: return Relation::Le;
    case Relation::Le: return Relation::Gt;
    case Relation::Ge: break;
    }
    return Relation::Lt;
}

// x rel (a value in `other`) holds: x's range narrowed to what allows it.
Range Narrowed(Range x, Relation rel, Range other) {
    Range r = x;
    switch (rel) {
    case Relation::Lt:
        if (other.hi == INT64_MIN) return x;
        r.hi = std::min(r.hi, other.hi - 1);
        break;
    case Relation::Le: r.hi = std::min(r.hi, other.hi); break;
    case Relation::Gt:
        if (other.lo == INT64_MAX) return x;
        r.lo = std::max(r.lo, other.lo + 1);
        break;
    case Relation::Ge: r.lo = std::max(r.lo, other.lo); break;
    case Relation::Eq:
        r.lo = std::max(r.lo, other.lo);
        r.hi = std::min(r.hi, other.hi);
        break;
    case Relation::Ne:
        if (other.lo != other.hi) return x;
        if (r.lo == other.lo && r.lo < r.hi) ++r.lo;
        if (r.hi == other.lo && r.lo < r.hi) --r.hi;
        break;
    }
    // A branch that cannot be taken keeps what it had: that is never wrong.
    return r.lo <= r.hi ? r : x;
}

class Pass {
  public:
    explicit Pass(size_t var_count) : var_count_(var_count) {}

    void Block(std::vector<Stmt>& body, State& state) {
        for (Stmt& s : body) Statement(s, state);
    }

  private:
    // Leaves the state's ranges on the reads in `e`, and says its range.
    Range Read(Expr& e, const State& state) {
        if (e.kind == ExprKind::Var) {
            e.lo = state[static_cast<size_t>(e.var)].lo;
            e.hi = state[static_cast<size_t>(e.var)].hi;
        }
        if (e.lhs) Read(*e.lhs, state);
        if (e.rhs) Read(*e.rhs, state);
        return RangeOf(e);
    }

    State Holding(const Condition& c, Relation rel, State state) {
        Range l = RangeOf(*c.lhs), r = RangeOf(*c.rhs);
        if (c.lhs->kind == ExprKind::Var) {
            Range& x = state[static_cast<size_t>(c.lhs->var)];
            x = Narrowed(x, rel, r);
        }
        if (c.rhs->kind == ExprKind::Var) {
            Range& x = state[static_cast<size_t>(c.rhs->var)];
            x = Narrowed(x, Mirror(rel), l);
        }
        return state;
    }

    void Statement(Stmt& s, State& state) {
        ++spent_;
        switch (s.kind) {
        case StmtKind::Assign: state[static_cast<size_t>(s.var)] = Read(*s.expr, state); return;
        case StmtKind::Output: Read(*s.expr, state); return;
        case StmtKind::If: {
            Read(*s.cond.lhs, state);
            Read(*s.cond.rhs, state);
            // The branch not taken is never walked: it adds nothing, and
            // the pass after this one drops it (branches.cpp).
            if (std::optional<bool> known = KnownCondition(s.cond))
                return Block(*known ? s.body : s.else_body, state);
            State then = Holding(s.cond, s.cond.rel, state);
            State otherwise = Holding(s.cond, Opposite(s.cond.rel), state);
            Block(s.body, then);
            Block(s.else_body, otherwise);
            state = JoinStates(then, otherwise);
            return;
        }
        case StmtKind::While: return While(s, state);
        }
    }

    // The ranges at the loop's test: the entry's joined with each round's
    // end. Once a round ends within them, they hold for every round; a round
    // more from there can only narrow them, and still holds. A test that
    // the entry's ranges decide false is left with them: no round runs.
    void While(Stmt& s, State& state) {
        Read(*s.cond.lhs, state);
        Read(*s.cond.rhs, state);
        if (KnownCondition(s.cond) == false) return; // no round runs
        State head = state;
        for (int round = 0;; ++round) {
            if (spent_ > Budget || round > MaxRounds) {
                head = Unknown(s, head);
                break;
            }
            State next = JoinStates(state, Round(s, head));
            if (Within(next, head)) {
                State narrower = JoinStates(state, Round(s, next));
                if (Within(narrower, next)) next = std::move(narrower);
                head = std::move(next);
                break;
            }
            head = round >= 2 ? Widen(head, next) : JoinStates(head, next);
        }
        Round(s, head); // the ranges the body's reads are left with
        Read(*s.cond.lhs, head);
        Read(*s.cond.rhs, head);
        state = Holding(s.cond, Opposite(s.cond.rel), head);
    }

    State Round(Stmt& s, const State& head) {
        Read(*s.cond.lhs, head);
        Read(*s.cond.rhs, head);
        State body = Holding(s.cond, s.cond.rel, head);
        Block(s.body, body);
        return body;
    }

    // All values for what the loop assigns.
    State Unknown(const Stmt& s, State state) {
        std::vector<bool> assigned = Assigned(s.body, var_count_);
        for (size_t v = 0; v < var_count_; ++v)
            if (assigned[v]) state[v] = All;
        return state;
    }

    size_t var_count_;
    long spent_ = 0;
};

} // namespace

void FindRanges(Program& program) {
    State state(program.vars.size(), Range{0, 0});
    Pass(program.vars.size()).Block(program.body, state);
}

} // namespace ternok::tools
