// The warnings over a program that compiles. A name that is read but never
// given a value is legal, since variables start at 0, but it is most often
// a misspelling of another name (sum := summ + i), and the program then
// prints a wrong result without a word.
#pragma once

#include <string>
#include <vector>

#include "compiler/ast.h"

namespace ternok::tools {

// Each such name at the place where it is first read, in the order of the
// text, as a few lines under 80 columns; empty when there is none. `lines`
// are the rows a message shows (CP866, TypedRows).
std::string NeverAssignedWarnings(const Program& program, const std::vector<std::string>& lines);

} // namespace ternok::tools
