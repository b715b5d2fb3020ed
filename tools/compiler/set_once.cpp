// Variables set once. A variable that only one statement of the program's
// top level assigns holds 0 before that statement has run and its value
// after; when that value is a number, its reads are numbers too:
//
//   S1 ... Sk-1   v := c   Sk+1 ... Sn      (no other assignment of v)
//   =>  v as 0 in S1 ... Sk-1 and in c;  v as c in Sk+1 ... Sn
//
// The statements run in the order they are written at the top level, so
// this is exact. The assignment itself stays: the debugger shows v.
#include <optional>

#include "compiler/optimise.h"
#include "compiler/tree.h"

namespace ternok::tools {

namespace {

// How many statements assign each variable, anywhere in the program.
void CountAssignments(const std::vector<Stmt>& body, std::vector<int>& counts) {
    for (const Stmt& s : body) {
        if (s.kind == StmtKind::Assign) ++counts[static_cast<size_t>(s.var)];
        CountAssignments(s.body, counts);
        CountAssignments(s.else_body, counts);
    }
}

void Substitute(ExprPtr& e, const std::vector<std::optional<int64_t>>& known) {
    if (e->kind == ExprKind::Var) {
        if (auto v = known[static_cast<size_t>(e->var)]) e = NumExpr(*v);
        return;
    }
    if (e->lhs) Substitute(e->lhs, known);
    if (e->rhs) Substitute(e->rhs, known);
}

} // namespace

void SubstituteSetOnce(Program& program) {
    std::vector<int> counts(program.vars.size(), 0);
    CountAssignments(program.body, counts);
    // The value each variable has at the statement being rewritten, where known.
    std::vector<std::optional<int64_t>> known(program.vars.size());
    for (size_t v = 0; v < counts.size(); ++v)
        if (counts[v] == 0) known[v] = 0;
    for (const Stmt& s : program.body)
        if (s.kind == StmtKind::Assign && counts[static_cast<size_t>(s.var)] == 1)
            known[static_cast<size_t>(s.var)] = 0;
    for (Stmt& s : program.body) {
        ForEachExpr(s, [&](ExprPtr& e) {
            Substitute(e, known);
            Fold(e);
        });
        if (s.kind != StmtKind::Assign || counts[static_cast<size_t>(s.var)] != 1) continue;
        known[static_cast<size_t>(s.var)].reset();
        if (s.expr->kind == ExprKind::Num) known[static_cast<size_t>(s.var)] = s.expr->value;
    }
}

} // namespace ternok::tools
