// What the code generator asks of an expression tree before it emits code:
// its shape, the variables it reads, whether it can stop the program, the
// patterns it has special code for, and its repeated parts.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "compiler/ast.h"

namespace ternok::tools {

// A variable or a number: an operand an instruction takes in place.
bool IsLeaf(const Expr& e);
bool IsNum(const Expr& e);

bool Reads(const Expr& e, int var);

// Whether evaluating `e` can stop the program: a division by anything but a
// constant other than zero.
bool CanTrap(const Expr& e);

// The number of nodes.
int Size(const Expr& e);

// a - a / c * c (or a - c * (a / c)) with c = ±2^k: a's remainder by 2^k.
struct Remainder {
    const Expr* a;
    int k;
};
std::optional<Remainder> MatchRemainder(const Expr& e);

// a - a / b * b (or a - b * (a / b)) with b not a number: the remainder that
// the division leaves beside its quotient. `division` is the a / b node,
// whose row a division by zero names.
struct Modulo {
    const Expr* a;
    const Expr* b;
    const Expr* division;
};
std::optional<Modulo> MatchModulo(const Expr& e);

// The registers evaluating `e` into one takes, counting that one; leaves
// take none (Sethi and Ullman's numbering).
int Need(const Expr& e);

// The parts of a statement's expressions that occur more than once, by
// their shape: each is computed once and then taken from a register.
class Repeats {
  public:
    void Add(const Expr& root);
    // How many times the evaluation will ask for the value of `e`.
    int Count(const Expr& e);
    const std::string& Key(const Expr& e);
    void Clear();

  private:
    std::unordered_map<const Expr*, std::string> keys_;
    std::unordered_map<std::string, int> counts_;
};

} // namespace ternok::tools
