// Words of other languages that a student writes by habit where this one
// has a statement or a closer of its own, each with what to write here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/tokens.h"

namespace ternok::tools {

// The words other languages print with: print, writeln, cout ...
bool IsOutputWord(std::string_view name);

// The words other languages declare variables with: int, var, dim ...
bool IsDeclarationWord(std::string_view name);

// A statement of another language that `name` starts (for, repeat, return,
// switch, goto ...), said with what this language has instead:
// "for в языке нет: цикл пишется while условие do ... od".
std::optional<std::string> OtherStatement(std::string_view name);

// An operator word of another language (mod, div) with what this one
// writes: "mod в языке нет: остаток от a / b пишется a - a / b * b".
std::optional<std::string> OtherOperator(std::string_view name);

// The else if of another language written as one word (elseif, elsif,
// elif): "elseif в языке нет: пишут else if ... fi fi".
std::optional<std::string> OtherElseIf(std::string_view name);

// A closer of another language that starts at `first` (`second` is the
// token after it, nullptr at the end of the text): done and wend for od,
// endif for fi, and end followed by the opener's word, as in end if.
struct OtherCloser {
    Kind meant;          // the closer of this language
    size_t tokens;       // 1, or 2 for end if
    std::string message; // "done в языке нет: цикл закрывается словом od"
};
std::optional<OtherCloser> OtherCloserAt(const Token& first, const Token* second);

} // namespace ternok::tools
