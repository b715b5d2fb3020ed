// Random programs from the project's generator, laid out anew with what a
// student's text has and the generator's does not: rows of any width,
// indentation, capital letters, comments (also over two or three rows, with
// Russian and a `{` in them), blanks left out between tokens.
#pragma once

#include <cstdint>
#include <vector>

#include "check/corpus.h"

namespace ternok::check {

std::vector<Case> RandomCases(uint64_t seed, int count);

} // namespace ternok::check
