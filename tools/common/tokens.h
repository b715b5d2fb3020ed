// The token file "Phase02.tmp" that the scanner writes and the compiler
// reads. It is text:
//
//   ternok tokens
//   lines N
//   |<program line 1>          N lines as the preprocessor left them, each
//   ...                        behind a '|', for the compiler's diagnostics
//   tokens M
//   <line> <col> <kind> [<text>]   M tokens; names and numbers carry their text
//
// <kind> is "name", "number" or the token's own spelling ("begin", ":=", ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ternok::tools {

enum class Kind {
    Name,
    Number,
    Begin,
    End,
    Output,
    While,
    Do,
    Od,
    If,
    Then,
    Else,
    Fi,
    Assign,
    Colon,
    Semicolon,
    LParen,
    RParen,
    Plus,
    Minus,
    Star,
    Slash,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
};
constexpr Kind LastKind = Kind::Ge;

struct Token {
    Kind kind;
    int line;         // 1-based
    int col;          // 1-based
    std::string text; // names and numbers only
};

struct TokenFile {
    std::vector<std::string> lines;
    std::vector<Token> tokens;
};

// The spelling of a fixed token, or "name" / "number".
std::string_view KindWord(Kind kind);

// The keyword spelled by a lower-case name, if it is one.
std::optional<Kind> KeywordKind(std::string_view name);

// Decimal digits that fit a signed 64-bit value: the numbers the scanner
// writes.
bool FitsInt64(std::string_view digits);

// The number of columns a token takes in the text.
int TokenWidth(const Token& token);

// Whether two tokens are the signs, adjacent, that open a comment in other
// languages: //, /* and (*.
bool OpensOtherComment(const Token& first, const Token& second);

std::string WriteTokenFile(const TokenFile& file);

// Where a file parts from the form WriteTokenFile writes: the file's first
// line that does not fit (1-based; past the last when the file ends too
// soon) and what was expected there, in Russian (UTF-8), short enough to
// follow "строка N: " within a line of the screen.
struct TokenFileFault {
    int line;
    std::string what;
};

// Reads what WriteTokenFile wrote, or says where the text is not in that form.
std::variant<TokenFile, TokenFileFault> ParseTokenFile(std::string_view data);

} // namespace ternok::tools
