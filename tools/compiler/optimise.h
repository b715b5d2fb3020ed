// The optimisations, each a rewrite of the program tree in a file of its
// own, run in the order below before the code generator (codegen.h) sees
// the tree. Each keeps what the program prints and where a division by zero
// stops it, row included; none of them moves a statement to another row.
// The plain code (-O0) is made from the tree as the parser left it.
//
//   set_once.cpp     variables given a constant once: their reads as numbers
//   closed_form.cpp  counted loops inside loops that only sum: their final values
//   unroll.cpp       short counted loops inside loops: their rounds written out
//   hoist.cpp        parts of a loop that no round changes: computed before it
//   ranges.cpp       the values each variable can hold where it is read
//   branches.cpp     conditions the ranges decide: the branch not taken dropped
#pragma once

#include "compiler/ast.h"

namespace ternok::tools {

// The program, optimised; `program` itself is left as it is. Variables of
// the optimisations' own come after the program's, named from "#1" on.
Program Optimise(const Program& program);

// ---- The passes, in the order Optimise runs them ----

void SubstituteSetOnce(Program& program);
void CloseCountedLoops(Program& program);
void UnrollShortLoops(Program& program);
void HoistInvariants(Program& program);
void FindRanges(Program& program);
// `user_vars`: the program's own variables, which come first.
void DropKnownBranches(Program& program, size_t user_vars);

} // namespace ternok::tools
