#include "common/tokens.h"

#include <charconv>

#include "common/split.h"

namespace ternok::tools {

namespace {

// A switch without default: a kind without its word does not compile
// (-Wswitch), and no kind takes the word of the one beside it.
constexpr std::string_view WordOf(Kind kind) {
    switch (kind) {
    case Kind::Name: return "name";
    case Kind::Number: return "number";
    case Kind::Begin: return "begin";
    case Kind::End: return "end";
    case Kind::Output: return "output";
    case Kind::While: return "while";
    case Kind::Do: return "do";
    case Kind::Od: return "od";
    case Kind::If: return "if";
    case Kind::Then: return "then";
    case Kind::Else: return "else";
    case Kind::Fi: return "fi";
    case Kind::Assign: return ":=";
    case Kind::Colon: return ":";
    case Kind::Semicolon: return ";";
    case Kind::LParen: return "(";
    case Kind::RParen: return ")";
    case Kind::Plus: return "+";
    case Kind::Minus: return "-";
    case Kind::Star: return "*";
    case Kind::Slash: return "/";
    case Kind::Eq: return "=";
    case Kind::Ne: return "<>";
    case Kind::Lt: return "<";
    case Kind::Gt: return ">";
    case Kind::Le: return "<=";
    case Kind::Ge: return ">=";
    }
    return {};
}

// The kinds are numbered from 0 to LastKind; one added after it must move it.
constexpr int KindCount = static_cast<int>(LastKind) + 1;
static_assert(WordOf(static_cast<Kind>(KindCount)).empty(), "LastKind is not the last kind");

constexpr Kind FirstKeyword = Kind::Begin;
constexpr Kind LastKeyword = Kind::Fi;

std::optional<Kind> KindOfWord(std::string_view word) {
    for (int k = 0; k < KindCount; ++k)
        if (WordOf(static_cast<Kind>(k)) == word) return static_cast<Kind>(k);
    return std::nullopt;
}

std::optional<int> ParseCount(std::string_view text, int max) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > max)
        return std::nullopt;
    return value;
}

// A number as the scanner writes it: decimal digits, no sign.
bool IsNumberText(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A name as the scanner writes it: a lower-case Latin letter, then such
// letters, digits or '_', and not a keyword.
bool IsNameText(std::string_view text) {
    if (text.empty() || text[0] < 'a' || text[0] > 'z') return false;
    if (text.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string_view::npos)
        return false;
    return !KeywordKind(text);
}

// "<line> <col> <kind> [<text>]"
std::optional<Token> ParseToken(std::string_view line, int max_line) {
    auto row = ParseCount(TakeUntil(line, ' '), max_line);
    auto col = ParseCount(TakeUntil(line, ' '), 1000);
    auto kind = KindOfWord(TakeUntil(line, ' '));
    if (!row || !col || !kind || *row < 1 || *col < 1) return std::nullopt;
    bool has_text = *kind == Kind::Name || *kind == Kind::Number;
    if (has_text == line.empty() || line.find(' ') != std::string_view::npos) return std::nullopt;
    if (*kind == Kind::Number && !(IsNumberText(line) && FitsInt64(line))) return std::nullopt;
    if (*kind == Kind::Name && !IsNameText(line)) return std::nullopt;
    return Token{*kind, *row, *col, std::string(line)};
}

} // namespace

std::string_view KindWord(Kind kind) { return WordOf(kind); }

std::optional<Kind> KeywordKind(std::string_view name) {
    for (int k = static_cast<int>(FirstKeyword); k <= static_cast<int>(LastKeyword); ++k)
        if (WordOf(static_cast<Kind>(k)) == name) return static_cast<Kind>(k);
    return std::nullopt;
}

bool FitsInt64(std::string_view digits) {
    constexpr std::string_view Max = "9223372036854775807";
    size_t non_zero = digits.find_first_not_of('0');
    if (non_zero == std::string_view::npos) return true;
    digits.remove_prefix(non_zero);
    return digits.size() < Max.size() || (digits.size() == Max.size() && digits <= Max);
}

int TokenWidth(const Token& token) {
    if (token.kind == Kind::Name || token.kind == Kind::Number)
        return static_cast<int>(token.text.size());
    return static_cast<int>(KindWord(token.kind).size());
}

std::string WriteTokenFile(const TokenFile& file) {
    std::string out = "ternok tokens\nlines " + std::to_string(file.lines.size()) + "\n";
    for (const std::string& line : file.lines) out += "|" + line + "\n";
    out += "tokens " + std::to_string(file.tokens.size()) + "\n";
    for (const Token& t : file.tokens) {
        out += std::to_string(t.line) + " " + std::to_string(t.col) + " ";
        out += KindWord(t.kind);
        if (!t.text.empty()) out += " " + t.text;
        out += "\n";
    }
    return out;
}

std::optional<TokenFile> ParseTokenFile(std::string_view data) {
    constexpr int MaxCount = 100000; // far beyond what the scanner writes
    TokenFile file;
    if (TakeUntil(data, '\n') != "ternok tokens") return std::nullopt;
    std::string_view head = TakeUntil(data, '\n');
    if (!head.starts_with("lines ")) return std::nullopt;
    auto line_count = ParseCount(head.substr(6), MaxCount);
    if (!line_count) return std::nullopt;
    for (int i = 0; i < *line_count; ++i) {
        std::string_view line = TakeUntil(data, '\n');
        if (!line.starts_with('|')) return std::nullopt;
        file.lines.emplace_back(line.substr(1));
    }
    head = TakeUntil(data, '\n');
    if (!head.starts_with("tokens ")) return std::nullopt;
    auto token_count = ParseCount(head.substr(7), MaxCount);
    if (!token_count) return std::nullopt;
    for (int i = 0; i < *token_count; ++i) {
        auto token = ParseToken(TakeUntil(data, '\n'), *line_count);
        // A token lies within its row, as the scanner found it there.
        if (!token || token->col - 1 + TokenWidth(*token) >
                          static_cast<int>(file.lines[static_cast<size_t>(token->line - 1)].size()))
            return std::nullopt;
        file.tokens.push_back(std::move(*token));
    }
    if (!data.empty()) return std::nullopt;
    return file;
}

} // namespace ternok::tools
