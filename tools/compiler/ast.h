// The program tree that the parser builds and the code generator walks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ternok::tools {

enum class ExprKind { kNum, kVar, kNeg, kAdd, kSub, kMul, kDiv };

struct Expr {
    ExprKind kind;
    int64_t value = 0;              // kNum
    int var = 0;                    // kVar: index into Program::vars
    std::unique_ptr<Expr> lhs, rhs; // kNeg has lhs only
};
using ExprPtr = std::unique_ptr<Expr>;

enum class Relation { kEq, kNe, kLt, kGt, kLe, kGe };

struct Condition {
    Relation rel;
    ExprPtr lhs, rhs;
};

enum class StmtKind { kAssign, kOutput, kWhile, kIf };

struct Stmt {
    StmtKind kind;
    int var = 0;                      // kAssign
    ExprPtr expr;                     // kAssign, kOutput
    Condition cond;                   // kWhile, kIf
    std::vector<Stmt> body, elseBody; // kWhile and kIf; elseBody for kIf only
};

struct Program {
    std::vector<Stmt> body;
    std::vector<std::string> vars;
};

} // namespace ternok::tools
