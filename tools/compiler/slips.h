// Slips of the pen the parser says as what the student meant: a name that
// is a misspelt keyword, a keyword written backwards for another (do for
// od), and a keyword written where a name should stand.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "common/tokens.h"

namespace ternok::tools {

// One letter dropped, added or changed, or two neighbours swapped.
bool OneSlipApart(std::string_view a, std::string_view b);

// The first of `keywords` that the name is a slip for: one slip apart, and
// `next` (the token after the name, nullptr at the end of the text) is
// something that may follow that keyword.
std::optional<Kind> SlipFor(std::string_view name, const Token* next,
                            std::initializer_list<Kind> keywords);

// Whether `written` is `keyword` spelt backwards (do for od, if for fi, od
// for do), and `next` is something that may follow `keyword`.
bool Backwards(Kind written, const Token* next, Kind keyword);

// "do вместо od? цикл закрывается словом od"
std::string BackwardsMessage(Kind written, Kind keyword);

// What a block's closer or opener is for: "цикл закрывается словом od"
// (empty for the other keywords).
std::string ClosedBy(Kind keyword);

// Whether `next` (nullptr at the end of the text) may stand right after
// `keyword`.
bool MayFollow(Kind keyword, const Token* next);

bool IsKeyword(Kind kind);

// A token that may follow a value in an expression: an operator, a
// comparison or a closing bracket.
bool FollowsOperand(const Token* next);

// "неизвестное слово: может быть, while?"
std::string SlipMessage(Kind keyword);

// "do: ключевое слово, оно не может быть именем"
std::string KeywordAsName(Kind keyword);

} // namespace ternok::tools
