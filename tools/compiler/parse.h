// The parser: tokens to the program tree. The first syntax error is printed
// with its place and ends the compiler with its status.
#pragma once

#include "common/tokens.h"
#include "compiler/ast.h"

namespace ternok::tools {

Program ParseProgram(const TokenFile& file);

} // namespace ternok::tools
