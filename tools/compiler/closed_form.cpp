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

#include "compiler/exprinfo.h"
#include "compiler/optimise.h"
#include "compiler/tree.h"

namespace ternok::tools {

namespace {

__extension__ typedef unsigned __int128 Exact;

// c[0] + c[1] t + c[2] t^2 over the round number t = 0, 1, ...; a missing
// coefficient is 0.
using Poly = std::array<ExprPtr, 3>;
using Known = std::map<int, int64_t>;

// A closed form larger than this many nodes is not worth it: the loop stays.
constexpr int MaxSize = 60;

ExprPtr Plus(ExprPtr a, ExprPtr b) {
    if (!a) return b;
    if (!b) return a;
    return NodeExpr(ExprKind::Add, std::move(a), std::move(b));
}

ExprPtr Times(const ExprPtr& a, const ExprPtr& b) {
    if (!a || !b) return nullptr;
    return NodeExpr(ExprKind::Mul, Clone(*a), Clone(*b));
}

ExprPtr TimesNum(const ExprPtr& a, uint64_t n) {
    if (!a) return nullptr;
    return NodeExpr(ExprKind::Mul, Clone(*a), NumExpr(static_cast<int64_t>(n)));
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

// What one loop is and what the walk through its body found.
struct Loop {
    int counter;
    int64_t start; // the counter's value before the first round
    int step;      // +1 or -1
    uint64_t rounds;
    std::vector<bool> assigned; // by the body
};

class Body {
  public:
    Body(const Loop& loop) : loop_(loop) {}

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
            if (part && e.kind == ExprKind::Sub) part = NodeExpr(ExprKind::Neg, std::move(part));
            (*rest)[k] = Plus(std::move((*rest)[k]), std::move(part));
        }
        return rest;
    }

    std::optional<Poly> PolyOf(const Expr& e) {
        switch (e.kind) {
        case ExprKind::Num: return Constant(NumExpr(e.value));
        case ExprKind::Var: return VarPoly(e.var);
        case ExprKind::Neg: {
            std::optional<Poly> a = PolyOf(*e.lhs);
            if (!a) return std::nullopt;
            for (ExprPtr& c : *a)
                if (c) c = NodeExpr(ExprKind::Neg, std::move(c));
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
                if (rhs && e.kind == ExprKind::Sub) rhs = NodeExpr(ExprKind::Neg, std::move(rhs));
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
            if (!IsConstant(*a) || !IsConstant(*b)) return std::nullopt;
            return Constant(
                NodeExpr(ExprKind::Div, std::move((*a)[0]), std::move((*b)[0]), e.line));
        }
    }

    std::optional<Poly> VarPoly(int var) {
        if (var == loop_.counter) {
            int64_t at = loop_.start + (stepped_ ? loop_.step : 0);
            return Poly{NumExpr(at), NumExpr(loop_.step), nullptr};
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

    const Loop& loop_;
    bool stepped_ = false;        // the counter's step is behind in this round
    std::map<int, Poly> derived_; // values set earlier in the round, by variable
};

// The number of rounds of `while i rel bound` from i = start by `step`, or
// nothing when the loop would not end by the bound.
std::optional<uint64_t> Rounds(Relation rel, int64_t start, int64_t bound, int step) {
    auto up = [&](int64_t last) -> uint64_t {
        return start > last ? 0 : static_cast<uint64_t>(last) - static_cast<uint64_t>(start) + 1;
    };
    auto down = [&](int64_t last) -> uint64_t {
        return start < last ? 0 : static_cast<uint64_t>(start) - static_cast<uint64_t>(last) + 1;
    };
    switch (rel) {
    case Relation::Lt:
        if (step != 1) return std::nullopt;
        return bound == INT64_MIN ? 0 : up(bound - 1);
    case Relation::Le:
        if (step != 1 || bound == INT64_MAX) return std::nullopt; // it would wrap round
        return up(bound);
    case Relation::Gt:
        if (step != -1) return std::nullopt;
        return bound == INT64_MAX ? 0 : down(bound + 1);
    case Relation::Ge:
        if (step != -1 || bound == INT64_MIN) return std::nullopt;
        return down(bound);
    default: return std::nullopt;
    }
}

Relation Mirror(Relation rel) {
    switch (rel) {
    case Relation::Lt: return Relation::Gt;
    case Relation::Gt: return Relation::Lt;
    case Relation::Le: return Relation::Ge;
    case Relation::Ge: return Relation::Le;
    default: return rel;
    }
}

// The counter's step in the body: the one assignment `i := i + 1` (or - 1).
std::optional<int> StepOf(const std::vector<Stmt>& body, int var) {
    std::optional<int> step;
    for (const Stmt& s : body) {
        if (s.kind != StmtKind::Assign || s.var != var) continue;
        if (step) return std::nullopt;
        const Expr& e = *s.expr;
        auto is_var = [&](const Expr& x) { return x.kind == ExprKind::Var && x.var == var; };
        auto num = [](const Expr& x) {
            return x.kind == ExprKind::Num ? std::optional<int64_t>(x.value) : std::nullopt;
        };
        std::optional<int64_t> c;
        if (e.kind == ExprKind::Add && is_var(*e.lhs)) c = num(*e.rhs);
        if (e.kind == ExprKind::Add && is_var(*e.rhs)) c = num(*e.lhs);
        if (e.kind == ExprKind::Sub && is_var(*e.lhs) && num(*e.rhs)) {
            int64_t k = *num(*e.rhs);
            c = k == 1 ? -1 : k == -1 ? 1 : 0;
        }
        if (!c || (*c != 1 && *c != -1)) return std::nullopt;
        step = static_cast<int>(*c);
    }
    return step;
}

std::optional<std::vector<Stmt>> CloseLoop(const Stmt& s, const Known& known, size_t var_count) {
    const Condition& c = s.cond;
    if (CanTrap(*c.lhs) || CanTrap(*c.rhs)) return std::nullopt;
    std::vector<bool> assigned = Assigned(s.body, var_count);
    for (bool counter_left : {true, false}) {
        const Expr& counter = counter_left ? *c.lhs : *c.rhs;
        const Expr& bound = counter_left ? *c.rhs : *c.lhs;
        if (counter.kind != ExprKind::Var) continue;
        Relation rel = counter_left ? c.rel : Mirror(c.rel);
        std::optional<int64_t> limit;
        if (bound.kind == ExprKind::Num) limit = bound.value;
        if (bound.kind == ExprKind::Var && !assigned[static_cast<size_t>(bound.var)])
            if (auto k = known.find(bound.var); k != known.end()) limit = k->second;
        auto start = known.find(counter.var);
        std::optional<int> step = StepOf(s.body, counter.var);
        if (!limit || start == known.end() || !step) continue;
        std::optional<uint64_t> rounds = Rounds(rel, start->second, *limit, *step);
        if (!rounds) continue;
        Loop loop{counter.var, start->second, *step, *rounds, assigned};
        if (auto closed = Body(loop).Close(s.body)) return closed;
    }
    return std::nullopt;
}

// The value of `e` where the numbers in `known` are known, if it is a number.
std::optional<int64_t> ValueOf(const Expr& e, const Known& known) {
    if (e.kind == ExprKind::Num) return e.value;
    if (e.kind == ExprKind::Var) {
        auto k = known.find(e.var);
        return k == known.end() ? std::nullopt : std::optional<int64_t>(k->second);
    }
    std::optional<int64_t> a = ValueOf(*e.lhs, known);
    if (!a) return std::nullopt;
    if (e.kind == ExprKind::Neg) return Arithmetic(ExprKind::Neg, *a, 0);
    std::optional<int64_t> b = ValueOf(*e.rhs, known);
    if (!b) return std::nullopt;
    return Arithmetic(e.kind, *a, *b);
}

class Pass {
  public:
    explicit Pass(size_t var_count) : var_count_(var_count) {}

    // Goes through the statements with what is known of the variables at
    // each; `nested` for the statements of a loop's body.
    void Block(std::vector<Stmt>& body, Known known, bool nested) {
        for (size_t k = 0; k < body.size(); ++k) {
            Stmt& s = body[k];
            switch (s.kind) {
            case StmtKind::Assign: Assign(s, known); break;
            case StmtKind::Output: break;
            case StmtKind::If:
                Block(s.body, known, nested);
                Block(s.else_body, known, nested);
                Forget(s.body, known);
                Forget(s.else_body, known);
                break;
            case StmtKind::While: {
                Known inside = known;
                Forget(s.body, inside);
                Block(s.body, inside, true);
                std::optional<std::vector<Stmt>> closed;
                if (nested) closed = CloseLoop(s, known, var_count_);
                if (!closed) {
                    Forget(s.body, known);
                    break;
                }
                size_t n = closed->size();
                body.erase(body.begin() + static_cast<long>(k));
                body.insert(body.begin() + static_cast<long>(k),
                            std::make_move_iterator(closed->begin()),
                            std::make_move_iterator(closed->end()));
                for (size_t j = k; j < k + n; ++j) Assign(body[j], known);
                k = k + n - 1; // the loop's place now holds its n statements (wraps for none)
                break;
            }
            }
        }
    }

  private:
    static void Assign(const Stmt& s, Known& known) {
        if (auto v = ValueOf(*s.expr, known))
            known[s.var] = *v;
        else
            known.erase(s.var);
    }

    void Forget(const std::vector<Stmt>& body, Known& known) const {
        std::vector<bool> assigned = Assigned(body, var_count_);
        for (size_t v = 0; v < var_count_; ++v)
            if (assigned[v]) known.erase(static_cast<int>(v));
    }

    size_t var_count_;
};

} // namespace

void CloseCountedLoops(Program& program) {
    Known known;
    for (size_t v = 0; v < program.vars.size(); ++v) known[static_cast<int>(v)] = 0;
    Pass(program.vars.size()).Block(program.body, known, false);
}

} // namespace ternok::tools
