#include "common/tokens.h"

#include "common/split.h"

#include <array>
#include <charconv>

namespace ternok::tools {

namespace {

// Indexed by Kind.
constexpr std::array<std::string_view, 27> kWords = {
    "name", "number", "begin", "end", "output", "while", "do", "od", "if",
    "then", "else",   "fi",    ":=",  ":",      ";",     "(",  ")",  "+",
    "-",    "*",      "/",     "=",   "<>",     "<",     ">",  "<=", ">="};

constexpr Kind kFirstKeyword = Kind::kBegin;
constexpr Kind kLastKeyword = Kind::kFi;

std::optional<Kind> KindOfWord(std::string_view word) {
    for (size_t i = 0; i < kWords.size(); ++i)
        if (kWords[i] == word) return static_cast<Kind>(i);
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
std::optional<Token> ParseToken(std::string_view line, int maxLine) {
    auto row = ParseCount(TakeUntil(line, ' '), maxLine);
    auto col = ParseCount(TakeUntil(line, ' '), 1000);
    auto kind = KindOfWord(TakeUntil(line, ' '));
    if (!row || !col || !kind || *row < 1 || *col < 1) return std::nullopt;
    bool hasText = *kind == Kind::kName || *kind == Kind::kNumber;
    if (hasText == line.empty() || line.find(' ') != std::string_view::npos) return std::nullopt;
    if (*kind == Kind::kNumber && !IsNumberText(line)) return std::nullopt;
    if (*kind == Kind::kName && !IsNameText(line)) return std::nullopt;
    return Token{*kind, *row, *col, std::string(line)};
}

} // namespace

std::string_view KindWord(Kind kind) { return kWords[static_cast<size_t>(kind)]; }

std::optional<Kind> KeywordKind(std::string_view name) {
    for (int k = static_cast<int>(kFirstKeyword); k <= static_cast<int>(kLastKeyword); ++k)
        if (kWords[static_cast<size_t>(k)] == name) return static_cast<Kind>(k);
    return std::nullopt;
}

int TokenWidth(const Token& token) {
    if (token.kind == Kind::kName || token.kind == Kind::kNumber)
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
    constexpr int kMaxCount = 100000; // far beyond what the scanner writes
    TokenFile file;
    if (TakeUntil(data, '\n') != "ternok tokens") return std::nullopt;
    std::string_view head = TakeUntil(data, '\n');
    if (!head.starts_with("lines ")) return std::nullopt;
    auto lineCount = ParseCount(head.substr(6), kMaxCount);
    if (!lineCount) return std::nullopt;
    for (int i = 0; i < *lineCount; ++i) {
        std::string_view line = TakeUntil(data, '\n');
        if (!line.starts_with('|')) return std::nullopt;
        file.lines.emplace_back(line.substr(1));
    }
    head = TakeUntil(data, '\n');
    if (!head.starts_with("tokens ")) return std::nullopt;
    auto tokenCount = ParseCount(head.substr(7), kMaxCount);
    if (!tokenCount) return std::nullopt;
    for (int i = 0; i < *tokenCount; ++i) {
        auto token = ParseToken(TakeUntil(data, '\n'), *lineCount);
        if (!token) return std::nullopt;
        file.tokens.push_back(std::move(*token));
    }
    if (!data.empty()) return std::nullopt;
    return file;
}

} // namespace ternok::tools
