/*
 * Works out before a loop runs how many rounds it will take, and walks a program to offer its
 * inner loops for replacement. The walk carries a map of known variable values: assignments update
 * it, and whatever a branch or a kept loop assigns is dropped from it. The rewrite callback gets
 * that map as it stands on entry to the loop, which is the form Counted takes to combine start,
 * bound and step into a count.
 */
#include "compiler/counted.h"

#include "compiler/exprinfo.h"
#include "compiler/tree.h"

namespace ternok::tools {

namespace {

// The number of rounds of `while i rel bound` from i = start by `step`, or
// nothing when the loop would not end by the bound.
std::optional<uint64_t> Rounds(Relation rel, int64_t start, int64_t bound, int step) {
    // `last` is the final value that still passes the test. The subtraction is unsigned because
    // the distance may exceed INT64_MAX, and the cases below keep out the full 2^64 span, which
    // would wrap to 0.
    auto up = [&](int64_t last) -> uint64_t {
        return start > last ? 0 : static_cast<uint64_t>(last) - static_cast<uint64_t>(start) + 1;
    };
    auto down = [&](int64_t last) -> uint64_t {
        return start < last ? 0 : static_cast<uint64_t>(start) - static_cast<uint64_t>(last) + 1;
    };
    switch (rel) {
    case Relation::Lt:
        if (step != 1) return std::nullopt;
        // Nothing is below INT64_MIN, and bound - 1 would overflow there. Otherwise start 3 and
        // bound 10 give last 9 and 7 rounds.
        return bound == INT64_MIN ? 0 : up(bound - 1);
    case Relation::Le:
        if (step != 1 || bound == INT64_MAX) return std::nullopt; // it would wrap round
        return up(bound);
    case Relation::Gt:
        if (step != -1) return std::nullopt;
        return bound == INT64_MAX ? 0 : down(bound + 1);
    case Relation::Ge:
        // Every value is >= INT64_MIN, so such a loop has no last round to count to.
        if (step != -1 || bound == INT64_MIN) return std::nullopt;
        return down(bound);
    default: return std::nullopt;
    }
}

// The counter's step in the body: the one assignment `i := i + 1` (or - 1).
std::optional<int> StepOf(const std::vector<Stmt>& body, int var) {
    std::optional<int> step;
    for (const Stmt& s : body) {
        if (s.kind != StmtKind::Assign || s.var != var) continue;
        // A second assignment at this level leaves no single step to count by.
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
            // i - 1 steps by -1 and i - (-1) by +1; any other k becomes 0, which the check below
            // rejects. Mapping the cases avoids negating k, which overflows for INT64_MIN.
            c = k == 1 ? -1 : k == -1 ? 1 : 0;
        }
        if (!c || (*c != 1 && *c != -1)) return std::nullopt;
        step = static_cast<int>(*c);
    }
    return step;
}

// The value of `e` where the numbers in `known` are known, if it is a number.
std::optional<int64_t> ValueOf(const Expr& e, const Known& known) {
    // One unknown operand makes the whole unknown, even in x * 0. Neg has to return before the
    // right operand is read, as it uses only the left.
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

class Walk {
  public:
    Walk(size_t var_count, const LoopRewrite& rewrite) : var_count_(var_count), rewrite_(rewrite) {}

    // `nested` for the statements of a loop's body.
    void Block(std::vector<Stmt>& body, Known known, bool nested) {
        for (size_t k = 0; k < body.size(); ++k) {
            Stmt& s = body[k];
            switch (s.kind) {
            case StmtKind::Assign: Assign(s, known); break;
            case StmtKind::Output: break;
            case StmtKind::If:
                // Block takes the map by value, so both branches start from the same numbers and
                // neither changes this one. Afterwards a variable assigned in either is unknown,
                // even if both gave it the same number.
                Block(s.body, known, nested);
                Block(s.else_body, known, nested);
                Forget(s.body, known);
                Forget(s.else_body, known);
                break;
            case StmtKind::While: {
                // A later round starts with what the earlier ones left, so inside the body only
                // variables it does not assign keep their numbers.
                Known inside = known;
                Forget(s.body, inside);
                Block(s.body, inside, true);
                std::optional<std::vector<Stmt>> instead;
                // The rewrite gets the numbers from before the loop, where the counter's start is
                // still known, not the reduced set used for the body.
                if (nested) instead = rewrite_(s, known);
                if (!instead) {
                    Forget(s.body, known);
                    break;
                }
                // From here `s` no longer names the loop, and the insertion may move the whole
                // vector, so neither may be used again.
                body.erase(body.begin() + static_cast<long>(k));
                body.insert(body.begin() + static_cast<long>(k),
                            std::make_move_iterator(instead->begin()),
                            std::make_move_iterator(instead->end()));
                --k; // the statements in its place come next (wraps at 0)
                break;
            }
            }
        }
    }

  private:
    static void Assign(const Stmt& s, Known& known) {
        // The value is computed before the entry changes, so i := i + 1 with i known as 4 records
        // 5.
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
    const LoopRewrite& rewrite_;
};

} // namespace

std::optional<CountedLoop> Counted(const Stmt& s, const Known& known, size_t var_count) {
    const Condition& c = s.cond;
    if (CanTrap(*c.lhs) || CanTrap(*c.rhs)) return std::nullopt;
    std::vector<bool> assigned = Assigned(s.body, var_count);
    // With i known as 3, `10 > i` fails on the first pass, as a number is no counter; the second
    // mirrors it to i < 10 and finds 7 rounds.
    for (bool counter_left : {true, false}) {
        const Expr& counter = counter_left ? *c.lhs : *c.rhs;
        const Expr& bound = counter_left ? *c.rhs : *c.lhs;
        if (counter.kind != ExprKind::Var) continue;
        Relation rel = counter_left ? c.rel : Mirror(c.rel);
        std::optional<int64_t> limit;
        if (bound.kind == ExprKind::Num) limit = bound.value;
        // A bound the body assigns is known only for the first test, so it cannot limit the later
        // ones.
        if (bound.kind == ExprKind::Var && !assigned[static_cast<size_t>(bound.var)])
            if (auto k = known.find(bound.var); k != known.end()) limit = k->second;
        auto start = known.find(counter.var);
        std::optional<int> step = StepOf(s.body, counter.var);
        if (!limit || start == known.end() || !step) continue;
        // A loop whose first test fails yields a count of 0, which is distinct from nothing.
        std::optional<uint64_t> rounds = Rounds(rel, start->second, *limit, *step);
        if (!rounds) continue;
        return CountedLoop{counter.var, start->second, *step, *rounds, assigned};
    }
    return std::nullopt;
}

void RewriteNestedLoops(Program& program, const LoopRewrite& rewrite) {
    Known known;
    // This rests on the generated program starting with its variables cleared; the two must change
    // together.
    for (size_t v = 0; v < program.vars.size(); ++v) known[static_cast<int>(v)] = 0;
    Walk(program.vars.size(), rewrite).Block(program.body, known, false);
}

} // namespace ternok::tools
