// Promotion of variables for a loop. A program of more variables than the
// registers kept for them has some in memory; where a loop uses them and
// its body needs no scratch register (promote.h), the loop takes the
// scratch registers (rax, rcx, rdx and those left for intermediate values)
// for them:
//
//   while c do B od   =>   reg := v ...; while c do B od; v := reg ...
//
// The debugger's places follow the variables into the registers and back.
#include "compiler/promote.h"

#include <algorithm>

#include "compiler/x86.h"

namespace ternok::tools {

namespace {

bool IsOperand(const Expr& e) {
    return e.kind == ExprKind::Var || (e.kind == ExprKind::Num && FitsInt32(e.value));
}

void Use(const Expr& e, std::vector<int>& used) {
    if (e.kind == ExprKind::Var && std::find(used.begin(), used.end(), e.var) == used.end())
        used.push_back(e.var);
    if (e.lhs) Use(*e.lhs, used);
    if (e.rhs) Use(*e.rhs, used);
}

bool IsSelf(const Expr& e, int var) { return e.kind == ExprKind::Var && e.var == var; }

bool ScratchFreeAssignment(const Stmt& s) {
    if (s.kind != StmtKind::Assign) return false;
    const Expr& e = *s.expr;
    if (IsOperand(e)) return true;
    if (e.kind == ExprKind::Neg) return e.lhs->kind == ExprKind::Var;
    if (e.kind != ExprKind::Add && e.kind != ExprKind::Sub) return false;
    return IsOperand(*e.lhs) && IsOperand(*e.rhs) &&
           !(IsSelf(*e.lhs, s.var) && IsSelf(*e.rhs, s.var));
}

} // namespace

std::optional<std::vector<int>> ScratchFreeLoop(const Stmt& loop) {
    if (!IsOperand(*loop.cond.lhs) || !IsOperand(*loop.cond.rhs)) return std::nullopt;
    if (!std::all_of(loop.body.begin(), loop.body.end(), ScratchFreeAssignment))
        return std::nullopt;
    std::vector<int> used;
    Use(*loop.cond.lhs, used);
    Use(*loop.cond.rhs, used);
    for (const Stmt& s : loop.body) {
        Use(*s.expr, used);
        if (std::find(used.begin(), used.end(), s.var) == used.end()) used.push_back(s.var);
    }
    return used;
}

} // namespace ternok::tools
