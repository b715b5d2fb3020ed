// What the code generator asks of an expression tree before it emits code:
// its shape, the variables it reads, whether it can stop the program, the
// patterns it has special code for, and its repeated parts.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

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
// The same with b any expression, numbers too.
std::optional<Modulo> MatchAnyRemainder(const Expr& e);

// The registers evaluating `e` into one takes, counting that one; leaves
// take none (Sethi and Ullman's numbering).
int Need(const Expr& e);

// The parts of a run of statements' expressions that occur more than once,
// by their value (their shape, and no variable they read assigned between
// them), and how many times the evaluation will still ask for each. A part
// asked for again is taken from the register that keeps it, so only one
// working out of a part asks for what is inside it; each further one (after
// the register was given up, or where none was free) asks for its parts
// once more.
class Repeats {
  public:
    // The statements' expressions in their order: Assigned after each one
    // that assigns a variable, so that later reads of it are new values.
    void Add(const Expr& root);
    void Assigned(int var);
    // The asks for the value of `e` still to come.
    int Left(const Expr& e);
    // One ask for the value of `e` was made.
    void Asked(const Expr& e);
    // `e` is worked out from its parts, by its own code or by a form that
    // takes it apart.
    void Opened(const Expr& e);
    const std::string& Key(const Expr& e);
    void Clear();

  private:
    std::string BinaryKey(char op, const Expr& e, bool commutes);

    std::unordered_map<const Expr*, std::string> keys_;
    std::unordered_map<std::string, int> left_;
    std::unordered_set<std::string> opened_;
    std::unordered_map<int, int> assigned_; // times, by variable
};

} // namespace ternok::tools
