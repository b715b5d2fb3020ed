// Loop-invariant code motion. A part of a loop that reads nothing the loop
// assigns has the same value in every round; when it multiplies or divides
// and cannot stop the program, it is computed once before the loop, into a
// variable of the compiler's own:
//
//   while c do ... E ... od   =>   t := E; while c do ... t ... od
//
//   (E reads no variable the loop assigns, has a * or a /, and divides by
//   numbers other than 0 only; t is a new variable, not shown to the
//   debugger)
//
// Outer loops go first, so a part that no round of an outer loop changes
// leaves all the loops around it. E is computed even when the loop runs no
// round, which changes nothing, since it cannot stop the program. The new
// assignment stands at the loop's row, where its code runs. Variables of
// the compiler's own take registers that the program's variables would
// otherwise have, so a program has a few of them at most; the largest
// parts go first.
#include <algorithm>
#include <string>

#include "compiler/exprinfo.h"
#include "compiler/optimise.h"
#include "compiler/tree.h"

namespace ternok::tools {

namespace {

// At most this many variables of the compiler's own in a program: each
// takes a register from the program's variables.
constexpr size_t MaxHoisted = 4;

bool MultipliesOrDivides(const Expr& e) {
    if (e.kind == ExprKind::Mul || e.kind == ExprKind::Div) return true;
    return (e.lhs && MultipliesOrDivides(*e.lhs)) || (e.rhs && MultipliesOrDivides(*e.rhs));
}

class Hoister {
  public:
    Hoister(Program& program, size_t user_vars) : program_(program), user_vars_(user_vars) {}

    void Block(std::vector<Stmt>& body) {
        for (size_t k = 0; k < body.size(); ++k) {
            if (body[k].kind == StmtKind::While) {
                std::vector<Stmt> before = Hoist(body[k]);
                size_t n = before.size();
                body.insert(body.begin() + static_cast<long>(k),
                            std::make_move_iterator(before.begin()),
                            std::make_move_iterator(before.end()));
                k += n;
            }
            Block(body[k].body);
            Block(body[k].else_body);
        }
    }

  private:
    // The assignments of the loop's invariant parts, which replaces them
    // in the loop by their variables.
    std::vector<Stmt> Hoist(Stmt& loop) {
        std::vector<bool> assigned = Assigned(loop.body, program_.vars.size());
        std::vector<const Expr*> parts;
        auto collect = [&](ExprPtr& e) { Collect(*e, assigned, parts); };
        collect(loop.cond.lhs);
        collect(loop.cond.rhs);
        ForEachExpr(loop.body, collect);
        // A larger part may hold a smaller one found elsewhere: it is
        // replaced first, while it is still whole.
        std::stable_sort(parts.begin(), parts.end(),
                         [](const Expr* a, const Expr* b) { return Size(*a) > Size(*b); });
        std::vector<Stmt> out;
        for (const Expr* part : parts) {
            if (program_.vars.size() - user_vars_ >= MaxHoisted) break;
            int var = static_cast<int>(program_.vars.size());
            program_.vars.push_back('#' + std::to_string(var - static_cast<int>(user_vars_) + 1));
            Stmt s;
            s.kind = StmtKind::Assign;
            s.line = loop.line;
            s.var = var;
            s.expr = Clone(*part);
            out.push_back(std::move(s));
        }
        // Each part by its variable, in the loop; the parts themselves are
        // in `out` now, whose copies are what the loop held.
        for (Stmt& s : out) {
            auto replace = [&](ExprPtr& e) { Replace(e, *s.expr, s.var); };
            replace(loop.cond.lhs);
            replace(loop.cond.rhs);
            ForEachExpr(loop.body, replace);
        }
        return out;
    }

    void Collect(const Expr& e, const std::vector<bool>& assigned,
                 std::vector<const Expr*>& parts) const {
        if (IsLeaf(e)) return;
        if (!ReadsAny(e, assigned) && !CanTrap(e) && MultipliesOrDivides(e)) {
            for (const Expr* p : parts)
                if (SameExpr(*p, e)) return;
            parts.push_back(&e);
            return;
        }
        Collect(*e.lhs, assigned, parts);
        if (e.rhs) Collect(*e.rhs, assigned, parts);
    }

    static void Replace(ExprPtr& e, const Expr& part, int var) {
        if (IsLeaf(*e)) return;
        if (SameExpr(*e, part)) {
            e = VarExpr(var);
            return;
        }
        Replace(e->lhs, part, var);
        if (e->rhs) Replace(e->rhs, part, var);
    }

    Program& program_;
    size_t user_vars_;
};

} // namespace

void HoistInvariants(Program& program) {
    Hoister(program, program.vars.size()).Block(program.body);
}

} // namespace ternok::tools
