// The parser: tokens to the program tree. The first syntax error is printed
// with its place and ends the compiler with its status.
#pragma once

#include <string>
#include <vector>

#include "common/tokens.h"
#include "compiler/ast.h"

namespace ternok::tools {

// `rows` are the rows a message shows (TypedRows), row N for line N.
Program ParseProgram(const TokenFile& file, const std::vector<std::string>& rows);

} // namespace ternok::tools
