// Closed forms of counted loops. A loop inside another loop whose counter
// goes by one from a known number to a known bound, and whose body only
// assigns sums and values computed from the counter, runs a known number of
// rounds n; its effect is worked out at once:
//
//   i := i0 (known) ... while i < N do        (or <=, or > and >= counting down)
//     s := s + E;        E a polynomial of degree <= 2 in i and in values
//     v := F;            that no round changes (or in the v before it)
//     i := i + 1
//   od
//   =>  s := s + (E summed over the n rounds);  v := F of the last round;
//       i := i0 + n                  (nothing at all when n is 0)
//
// A sum of t over the rounds is n(n-1)/2, of t^2 (n-1)n(2n-1)/6, exact in
// wrapping arithmetic since they are worked out here in 128 bits. A body
// that prints, branches, or divides by anything but a number other than 0
// stays a loop, and so do the loops of the top level: those a student steps
// through in the debugger round by round.
#include <array>
#include <map>

#include "compiler/counted.h"
#include "compiler/exprinfo.h"
#include "compiler/optimise.h"
#include "compiler/tree.h"

namespace ternok::tools {

namespace {

__extension__ typedef unsigned __int128 Exact;

// c[0] + c[1] t + c[2] t^2 over the round number t = 0, 1, ...; a missing
// coefficient is 0.
using Poly = std::array<ExprPtr, 3>;

// A closed form larger than this many nodes is not worth it: the loop stays.
constexpr int MaxSize = 60;

// The coefficients' arithmetic, with numbers worked out and terms that are
// 0 (a missing coefficient) or 1 times another left out, so that a counter
// from 0 or a last round that is the first makes no code of its own. None
// of them can stop the program (Close), so a part times 0 may go.
ExprPtr Coefficient(int64_t value) { return value == 0 ? nullptr : NumExpr(value); }

bool IsNumber(const ExprPtr& e, int64_t value) {
    return e && e->kind == ExprKind::Num && e->value == value;
}

ExprPtr Plus(ExprPtr a, ExprPtr b) {
    if (!a) return b;
    if (!b) return a;
    if (a->kind == ExprKind::Num && b->kind == ExprKind::Num)
        return Coefficient(*Arithmetic(ExprKind::Add, a->value, b->value));
    return NodeExpr(ExprKind::Add, std::move(a), std::move(b));
}

ExprPtr Negated(ExprPtr a) {
    if (a->kind == ExprKind::Num) return NumExpr(*Arithmetic(ExprKind::Neg, a->value, 0));
    return NodeExpr(ExprKind::Neg, std::move(a));
}

ExprPtr Times(const ExprPtr& a, const ExprPtr& b) {
    if (!a || !b) return nullptr;
    if (IsNumber(a, 1)) return Clone(*b);
    if (IsNumber(b, 1)) return Clone(*a);
    if (a->kind == ExprKind::Num && b->kind == ExprKind::Num)
        return Coefficient(*Arithmetic(ExprKind::Mul, a->value, b->value));
    return NodeExpr(ExprKind::Mul, Clone(*a), Clone(*b));
}

ExprPtr TimesNum(const ExprPtr& a, uint64_t n) {
    ExprPtr times = Coefficient(static_cast<int64_t>(n));
    return Times(a, times);
}

Poly Constant(ExprPtr c) { return {std::move(c), nullptr, nullptr}; }

Poly ClonePoly(const Poly& p) {
    Poly c;
    for (size_t k = 0; k < 3; ++k)
        if (p[k]) c[k] = Clone(*p[k]);
    return c;
}

bool IsConstant(const Poly& p) { return !p[1] && !p[2]; }

// The sums over t = 0 .. n-1 of 1, t and t^2, modulo 2^64.
std::array<uint64_t, 3> PowerSums(uint64_t n) {
    Exact a = n, b = n == 0 ? 0 : n - 1, c = 2 * Exact{n} - 1;
    uint64_t t1 = static_cast<uint64_t>(a * b / 2);
    if (n == 0) return {0, 0, 0};
    if (a % 2 == 0)
        a /= 2;
    else
        b /= 2;
    if (a % 3 == 0)
        a /= 3;
    else if (b % 3 == 0)
        b /= 3;
    else
        c /= 3;
    uint64_t t2 = static_cast<uint64_t>(a) * static_cast<uint64_t>(b) * static_cast<uint64_t>(c);
    return {n, t1, t2};
}

class Body {
  public:
    explicit Body(const CountedLoop& loop) : loop_(loop) {}

    // The statements that do what the body's rounds do; nothing when it
    // cannot be said.
    std::optional<std::vector<Stmt>> Close(const std::vector<Stmt>& body) {
        std::vector<int> count(loop_.assigned.size(), 0);
        for (const Stmt& s : body) {
            if (s.kind != StmtKind::Assign || CanTrap(*s.expr)) return std::nullopt;
            ++count[static_cast<size_t>(s.var)];
        }
        if (count[static_cast<size_t>(loop_.counter)] != 1) return std::nullopt;
        std::vector<Result> results;
        for (const Stmt& s : body) {
            if (s.var == loop_.counter) { // its step, which StepOf found
                stepped_ = true;
                continue;
            }
            std::optional<Result> r = Classify(s, count[static_cast<size_t>(s.var)]);
            if (!r) return std::nullopt;
            results.push_back(std::move(*r));
        }
        return Emit(body, results);
    }

  private:
    struct Result {
        int var;
        int line;
        bool sum; // s := s + the sum of `poly`; otherwise v := `poly` at the last round
        Poly poly;
    };

    // s := s ± E, the one assignment of s: a sum over the rounds; anything
    // else is a value computed from the counter and what the round set
    // before it.
    std::optional<Result> Classify(const Stmt& s, int assignments) {
        if (!derived_.count(s.var) && assignments == 1 && Reads(*s.expr, s.var)) {
            std::optional<Poly> rest = RestOf(*s.expr, s.var);
            if (!rest) return std::nullopt;
            return Result{s.var, s.line, true, std::move(*rest)};
        }
        std::optional<Poly> p = PolyOf(*s.expr);
        if (!p) return std::nullopt;
        derived_[s.var] = ClonePoly(*p);
        return Result{s.var, s.line, false, std::move(*p)};
    }

    // e - v, where e is v plus and minus parts that do not read v.
    std::optional<Poly> RestOf(const Expr& e, int var) {
        if (e.kind == ExprKind::Var && e.var == var) return Poly{};
        if (e.kind != ExprKind::Add && e.kind != ExprKind::Sub) return std::nullopt;
        bool in_lhs = Reads(*e.lhs, var);
        if (in_lhs == Reads(*e.rhs, var) || (!in_lhs && e.kind == ExprKind::Sub))
            return std::nullopt;
        std::optional<Poly> rest = RestOf(in_lhs ? *e.lhs : *e.rhs, var);
        std::optional<Poly> other = PolyOf(in_lhs ? *e.rhs : *e.lhs);
        if (!rest || !other) return std::nullopt;
        for (size_t k = 0; k < 3; ++k) {
            ExprPtr part = std::move((*other)[k]);
            if (part && e.kind == ExprKind::Sub) part = Negated(std::move(part));
            (*rest)[k] = Plus(std::move((*rest)[k]), std::move(part));
        }
        return rest;
    }

    std::optional<Poly> PolyOf(const Expr& e) {
        switch (e.kind) {
        case ExprKind::Num: return Constant(Coefficient(e.value));
        case ExprKind::Var: return VarPoly(e.var);
        case ExprKind::Neg: {
            std::optional<Poly> a = PolyOf(*e.lhs);
            if (!a) return std::nullopt;
            for (ExprPtr& c : *a)
                if (c) c = Negated(std::move(c));
            return a;
        }
        default: break;
        }
        std::optional<Poly> a = PolyOf(*e.lhs), b = PolyOf(*e.rhs);
        if (!a || !b) return std::nullopt;
        Poly r;
        switch (e.kind) {
        case ExprKind::Add:
        case ExprKind::Sub:
            for (size_t k = 0; k < 3; ++k) {
                ExprPtr rhs = std::move((*b)[k]);
                if (rhs && e.kind == ExprKind::Sub) rhs = Negated(std::move(rhs));
                r[k] = Plus(std::move((*a)[k]), std::move(rhs));
            }
            return r;
        case ExprKind::Mul:
            for (size_t i = 0; i < 3; ++i)
                for (size_t j = 0; j < 3; ++j) {
                    ExprPtr term = Times((*a)[i], (*b)[j]);
                    if (!term) continue;
                    if (i + j > 2) return std::nullopt;
                    r[i + j] = Plus(std::move(r[i + j]), std::move(term));
                }
            return r;
        default: // a division: of values that no round changes only
            if (!IsConstant(*a) || !IsConstant(*b) || !(*b)[0]) return std::nullopt;
            if (!(*a)[0]) return Poly{}; // 0 divided
            return Constant(
                NodeExpr(ExprKind::Div, std::move((*a)[0]), std::move((*b)[0]), e.line));
        }
    }

    std::optional<Poly> VarPoly(int var) {
        if (var == loop_.counter) {
            int64_t at = loop_.start + (stepped_ ? loop_.step : 0);
            return Poly{Coefficient(at), NumExpr(loop_.step), nullptr};
        }
        if (auto d = derived_.find(var); d != derived_.end()) return ClonePoly(d->second);
        if (loop_.assigned[static_cast<size_t>(var)]) return std::nullopt;
        return Constant(VarExpr(var));
    }

    std::optional<std::vector<Stmt>> Emit(const std::vector<Stmt>& body,
                                          std::vector<Result>& results) {
        std::vector<Stmt> out;
        if (loop_.rounds == 0) return out;
        std::array<uint64_t, 3> sums = PowerSums(loop_.rounds);
        uint64_t last = loop_.rounds - 1;
        std::array<uint64_t, 3> at_last = {1, last, last * last};
        // A variable set more than once keeps the value of its last assignment.
        std::map<int, size_t> final_set;
        for (size_t k = 0; k < results.size(); ++k)
            if (!results[k].sum) final_set[results[k].var] = k;
        for (size_t k = 0; k < results.size(); ++k) {
            Result& r = results[k];
            if (!r.sum && final_set[r.var] != k) continue;
            ExprPtr value;
            for (size_t p = 0; p < 3; ++p)
                value = Plus(std::move(value), TimesNum(r.poly[p], r.sum ? sums[p] : at_last[p]));
            if (!value && r.sum) continue; // it adds nothing
            if (!value) value = NumExpr(0);
            if (r.sum) value = NodeExpr(ExprKind::Add, VarExpr(r.var), std::move(value));
            out.push_back(Assignment(r.var, r.line, std::move(value)));
            if (Size(*out.back().expr) > MaxSize) return std::nullopt;
        }
        uint64_t end = static_cast<uint64_t>(loop_.start) +
                       static_cast<uint64_t>(static_cast<int64_t>(loop_.step)) * loop_.rounds;
        for (const Stmt& s : body)
            if (s.var == loop_.counter)
                out.push_back(Assignment(s.var, s.line, NumExpr(static_cast<int64_t>(end))));
        return out;
    }

    static Stmt Assignment(int var, int line, ExprPtr value) {
        Stmt s;
        s.kind = StmtKind::Assign;
        s.var = var;
        s.line = line;
        Fold(value);
        s.expr = std::move(value);
        return s;
    }

    const CountedLoop& loop_;
    bool stepped_ = false;        // the counter's step is behind in this round
    std::map<int, Poly> derived_; // values set earlier in the round, by variable
};

} // namespace

void CloseCountedLoops(Program& program) {
    size_t var_count = program.vars.size();
    RewriteNestedLoops(program, [&](const Stmt& s, const Known& known) {
        std::optional<CountedLoop> loop = Counted(s, known, var_count);
        return loop ? Body(*loop).Close(s.body) : std::nullopt;
    });
}

} // namespace ternok::tools
