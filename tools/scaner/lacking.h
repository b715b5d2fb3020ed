// What the scanner says of a character that starts no token. The language
// lacks it, and most such characters stand for something that the student
// knows from another language and that this one writes another way.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/diag.h"
#include "common/tokens.h"

namespace ternok::tools {

// `line` is row `row` (1-based) as the preprocessor left it (CP866), `pos`
// the character's 0-based column in it, `before` the tokens scanned so far.
// UTF-8, short enough to stand beside a caret.
std::string WhatLacks(std::string_view line, size_t pos, int row, const std::vector<Token>& before);

// The place of a comment opened on row `row` as other languages open one
// (// or /*), which the tokens so far end with: a character that the
// language lacks after it is in the comment, which is then the fault.
std::optional<Place> OtherCommentAt(int row, const std::vector<Token>& before);

} // namespace ternok::tools
