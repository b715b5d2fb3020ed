// The program tree that the parser builds and the code generator walks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ternok::tools {

enum class ExprKind { Num, Var, Neg, Add, Sub, Mul, Div };

struct Expr {
    ExprKind kind;
    int64_t value = 0;              // Num
    int var = 0;                    // Var: index into Program::vars
    std::unique_ptr<Expr> lhs, rhs; // Neg has lhs only
    int line = 0, col = 0;          // Var: its name; Add to Div: the operator (1-based)
    // Var: the values it can hold where it is read, as the optimisation that
    // follows value ranges found them (ranges.h); all values until then.
    int64_t lo = INT64_MIN, hi = INT64_MAX;
};
using ExprPtr = std::unique_ptr<Expr>;

enum class Relation { Eq, Ne, Lt, Gt, Le, Ge };

// a rel b is the same as b Mirror(rel) a.
constexpr Relation Mirror(Relation rel) {
    switch (rel) {
    case Relation::Lt: return Relation::Gt;
    case Relation::Gt: return Relation::Lt;
    case Relation::Le: return Relation::Ge;
    case Relation::Ge: return Relation::Le;
    case Relation::Eq:
    case Relation::Ne: break;
    }
    return rel;
}

struct Condition {
    Relation rel;
    ExprPtr lhs, rhs;
};

enum class StmtKind { Assign, Output, While, If };

struct Stmt {
    StmtKind kind;
    int line = 0;                      // the row of its first token, 1-based
    int var = 0;                       // Assign
    ExprPtr expr;                      // Assign, Output
    Condition cond;                    // While, If
    std::vector<Stmt> body, else_body; // While and If; else_body for If only
    // The round of an unrolled loop it was written out for (unroll.cpp),
    // a number of the program's own for each; 0 outside them.
    int round = 0;
};

struct Program {
    std::vector<Stmt> body;
    std::vector<std::string> vars;
    int begin_line = 0, end_line = 0; // the rows of "begin" and "end"
};

} // namespace ternok::tools
