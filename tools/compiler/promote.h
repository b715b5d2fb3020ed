// Variables in memory moved into registers for a loop whose body needs no
// register besides the variables' own (codegen.cpp does the moving).
#pragma once

#include <optional>
#include <vector>

#include "compiler/ast.h"

namespace ternok::tools {

// The variables a loop reads or assigns, in the order of their first use,
// when its test and body are of the forms below, which the code generator
// computes in the variables' registers alone, without rax, rcx, rdx or any
// other; nothing for any other loop:
//
//   body  := { v := operand | v := operand (+|-) operand | v := -operand }
//   test  := operand relation operand
//   operand := a variable | a number of 32 bits
//
// with v never both operands of its own assignment (v := v + v needs one
// register more).
std::optional<std::vector<int>> ScratchFreeLoop(const Stmt& loop);

} // namespace ternok::tools
