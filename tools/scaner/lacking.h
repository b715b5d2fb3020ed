// What the scanner says of a character that starts no token. The language
// lacks it, and most such characters stand for something that the student
// knows from another language and that this one writes another way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/tokens.h"

namespace ternok::tools {

// `line` is the row as the preprocessor left it (CP866), `pos` the
// character's 0-based column in it, `before` the tokens scanned so far.
// UTF-8, short enough to stand beside a caret.
std::string WhatLacks(std::string_view line, size_t pos, const std::vector<Token>& before);

} // namespace ternok::tools
