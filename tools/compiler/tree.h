// Building, copying and querying program trees, for the optimisations that
// rewrite them (optimise.h).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "compiler/ast.h"

namespace ternok::tools {

// a op b in the language's arithmetic (wrapping, INT64_MIN / -1 wraps);
// nothing for a division by zero, which stays for the run time to report.
std::optional<int64_t> Arithmetic(ExprKind op, int64_t a, int64_t b);

ExprPtr NumExpr(int64_t value);
ExprPtr VarExpr(int var);
// A node of `kind` over the operands; `at` gives a division its row.
ExprPtr NodeExpr(ExprKind kind, ExprPtr lhs, ExprPtr rhs = {}, int line = 0);

ExprPtr Clone(const Expr& e);
// Whether the two trees are the same, node for node.
bool SameExpr(const Expr& a, const Expr& b);
Stmt Clone(const Stmt& s);
std::vector<Stmt> Clone(const std::vector<Stmt>& body);

// Operations on numbers worked out, bottom up: `2 * 3` is `6`, `-(4)` is
// `-4`. A division by zero stays.
void Fold(ExprPtr& e);

// The variables the statements assign, anywhere inside them.
std::vector<bool> Assigned(const std::vector<Stmt>& body, size_t var_count);

// Whether any of the variables marked is read by `e`.
bool ReadsAny(const Expr& e, const std::vector<bool>& vars);

// Calls `f` for each expression in the statements (assigned, printed,
// compared), in the order of the text.
template <typename F>
void ForEachExpr(std::vector<Stmt>& body, F&& f);

template <typename F>
void ForEachExpr(Stmt& s, F&& f) {
    if (s.expr) f(s.expr);
    if (s.cond.lhs) f(s.cond.lhs);
    if (s.cond.rhs) f(s.cond.rhs);
    ForEachExpr(s.body, f);
    ForEachExpr(s.else_body, f);
}

template <typename F>
void ForEachExpr(std::vector<Stmt>& body, F&& f) {
    for (Stmt& s : body) ForEachExpr(s, f);
}

} // namespace ternok::tools
