// Random programs of the teaching language, written out as program text and
// run by a reference evaluator of the language's meaning, for comparison
// with what the tools' executables do.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ternok::progen {

struct RExpr {
    enum Kind { Num, Var, Neg, Add, Sub, Mul, Div } kind;
    int64_t value = 0;
    int var = 0;
    std::shared_ptr<const RExpr> lhs, rhs; // shared: a part may stand twice
};
using RExprPtr = std::shared_ptr<const RExpr>;

struct RCond {
    enum Rel { Eq, Ne, Lt, Gt, Le, Ge } rel;
    RExprPtr lhs, rhs;
};

struct RStmt {
    enum Kind { Assign, Output, While, If } kind;
    int var = 0;
    RExprPtr expr;
    RCond cond;
    std::vector<RStmt> body, else_body;
};

struct RProgram {
    std::vector<std::string> names; // of the variables, by index
    std::vector<RStmt> body;
};

// What a run prints, and how it ends.
struct Outcome {
    std::string out;
    bool divided_by_zero = false;
    // Whether each output statement, in the order of the text, was reached.
    std::vector<bool> outputs_reached;
};

// A program that ends: its loops count a variable up to a small bound or
// divide one down to zero, and nothing else assigns that variable. Constants
// favour the values the code generator treats apart: ±2^k, ±2^k ± 1,
// INT64_MIN, INT64_MAX, -1, 0, 3, 5, 9, 10.
RProgram RandomProgram(std::mt19937_64& rng);

// The program text as rows of at most 78 columns.
std::vector<std::string> ProgramRows(const RProgram& program);

// A program text read back into a tree (a program the tools accept, without
// comments), so that hand-written programs can be run by the evaluator too.
RProgram ReadProgram(const std::vector<std::string>& rows);

// The number of tokens the scanner will find in the rows.
int TokenCount(const std::vector<std::string>& rows);

// The language's meaning: 64-bit wrapping arithmetic, division truncating
// toward zero, INT64_MIN / -1 = INT64_MIN, division by zero stops the run.
Outcome Evaluate(const RProgram& program);

} // namespace ternok::progen
