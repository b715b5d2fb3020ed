// Counted loops: a loop whose counter goes by one from a number known when
// the loop starts to a bound that no round changes, so that the number of
// its rounds is known before it runs; and the walk through a program that
// finds them, for the optimisations that rewrite them (closed_form.cpp,
// unroll.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "compiler/ast.h"

namespace ternok::tools {

// The numbers some variables hold at a statement, by variable.
using Known = std::map<int, int64_t>;

struct CountedLoop {
    int counter;
    int64_t start; // the counter's value before the first round
    int step;      // +1 or -1, by the body's one assignment of the counter
    uint64_t rounds;
    std::vector<bool> assigned; // by the body
};

// What the loop counts, when it is counted: `while i rel bound` (either way
// round) with rel one of < <= > >=, i known, bound a number or a known
// variable the body does not assign, and `i := i + 1` (or - 1) the body's
// one assignment of i at its top level; its test cannot stop the program.
std::optional<CountedLoop> Counted(const Stmt& loop, const Known& known, size_t var_count);

// What stands in a loop's place, or nothing to keep the loop.
using LoopRewrite =
    std::function<std::optional<std::vector<Stmt>>(const Stmt& loop, const Known& known)>;

// Walks the program with the numbers known at each statement (all
// variables 0 at the start); each loop inside another loop, once its own
// body has been walked, is given to `rewrite`, and the statements it returns
// (none of them a loop) take its place and are walked in turn.
void RewriteNestedLoops(Program& program, const LoopRewrite& rewrite);

} // namespace ternok::tools
