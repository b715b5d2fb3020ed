/*
 * Turns rows of text into a flat list of tokens, each with its 1-based row and column, and stops
 * at the first fault. Scan walks the rows, skips spaces and turns away control bytes, then hands
 * each remaining position to ScanOne, which appends one token and moves the position past it, or
 * returns an error. The list built so far is also context for the messages: a number that is too
 * large and a character that fits no token are both explained by the tokens before them.
 */
#include "scaner/scan.h"

#include <algorithm>

#include "common/status.h"
#include "scaner/lacking.h"

namespace ternok::tools {

namespace {

// Compares plain ASCII ranges, so the Russian letters of CP866 are not letters here and cannot be
// part of a name.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// -9223372036854775808 is a value, but the number after the minus is one
// too large: the smallest value is written another way.
std::string TooLarge(std::string_view digits, const std::vector<Token>& before) {
    // Leading zeros go first, so 0009223372036854775808 also matches below. For all zeros the
    // search gives npos, which min cuts to the length.
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits == "9223372036854775808" && !before.empty() && before.back().kind == Kind::Minus)
        return "наименьшее число пишется -9223372036854775807 - 1";
    return "число больше 9223372036854775807";
}

// One- and two-character operators; the longest match wins.
std::optional<Kind> Operator(std::string_view rest, int& width) {
    // At the end of the row '\0' stands in for the next character; it equals no second character,
    // so a last ':' is Colon.
    char next = rest.size() > 1 ? rest[1] : '\0';
    width = 2;
    switch (rest[0]) {
    case ':':
        if (next == '=') return Kind::Assign;
        width = 1;
        return Kind::Colon;
    case '<':
        if (next == '>') return Kind::Ne;
        if (next == '=') return Kind::Le;
        width = 1;
        return Kind::Lt;
    case '>':
        if (next == '=') return Kind::Ge;
        width = 1;
        return Kind::Gt;
    }
    width = 1;
    switch (rest[0]) {
    case ';': return Kind::Semicolon;
    case '(': return Kind::LParen;
    case ')': return Kind::RParen;
    case '+': return Kind::Plus;
    case '-': return Kind::Minus;
    case '*': return Kind::Star;
    case '/': return Kind::Slash;
    case '=': return Kind::Eq;
    }
    return std::nullopt;
}

std::string ControlName(unsigned char b) {
    if (b == '\r') return "CR (код 13)";
    if (b == '\t') return "TAB (код 9)";
    std::string name = "с кодом ";
    name += std::to_string(b);
    return name;
}

// A control byte: the editor's text holds none and preproc.exe writes none
// (its lines end with LF alone), so one can only have come from a
// preprocessor of the student's own, a CR from its line ends, a TAB from an
// indent it kept. It is said of Phase01.tmp, not of the program.
std::optional<std::string> LeftByPreprocessor(std::string_view line, size_t pos) {
    // Without the cast, a CP866 byte from 128 up could be negative where char is signed, and would
    // pass for a control byte.
    auto b = static_cast<unsigned char>(line[pos]);
    if (b >= 32) return std::nullopt;
    std::string what = "знак ";
    what += ControlName(b);
    what += " оставил preproc.exe,\n";
    // Only a CR that ends the row is put down to line ends; one in mid-row gets the general
    // wording.
    if (b == '\r' && pos + 1 == line.size())
        what += "а строки Phase01.tmp кончаются только LF.";
    else if (b == '\t')
        what += "а в Phase01.tmp только пробелы, как в тексте программы.";
    else
        what += "а управляющих знаков в Phase01.tmp не бывает.";
    return what;
}

// Scans the token that starts at line[pos], or reports why none does.
std::optional<ScanError> ScanOne(std::string_view line, size_t& pos, int row,
                                 std::vector<Token>& out) {
    Place at{row, static_cast<int>(pos) + 1};
    std::string_view rest = line.substr(pos);
    size_t len = 0;
    if (IsLetter(rest[0])) {
        while (len < rest.size() && (IsLetter(rest[len]) || IsDigit(rest[len]) || rest[len] == '_'))
            ++len;
        std::string name(rest.substr(0, len));
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // The name is already in lower case, so Sum and SUM both become "sum" and a keyword is
        // found however it was typed.
        auto keyword = KeywordKind(name);
        out.push_back(keyword ? Token{*keyword, at.line, at.col, ""}
                              : Token{Kind::Name, at.line, at.col, name});
    } else if (IsDigit(rest[0])) {
        while (len < rest.size() && IsDigit(rest[len])) ++len;
        // Digits end at the first other character, so 12ab gives Number 12 and then Name ab. The
        // check comes before the push, while the last token in `out` is still the one before the
        // number, as TooLarge expects.
        if (!FitsInt64(rest.substr(0, len)))
            return ScanError{NumberTooLarge, at, TooLarge(rest.substr(0, len), out)};
        out.push_back(Token{Kind::Number, at.line, at.col, std::string(rest.substr(0, len))});
    } else {
        int width = 0;
        auto kind = Operator(rest, width);
        if (!kind) {
            // '/' and '*' are operators, so a foreign comment opener has already been scanned as
            // tokens when an unknown character turns up. The error then moves back to the opener.
            if (auto opener = OtherCommentAt(row, out))
                return ScanError{UnknownChar, *opener, CommentWhat};
            return ScanError{UnknownChar, at, WhatLacks(line, pos, row, out)};
        }
        len = static_cast<size_t>(width);
        out.push_back(Token{*kind, at.line, at.col, ""});
    }
    // Every path to here has taken at least one character, so the loop in Scan always moves on; on
    // an error `pos` stays put.
    pos += len;
    return std::nullopt;
}

} // namespace

ScanResult Scan(const std::vector<std::string>& lines) {
    ScanResult result;
    for (size_t r = 0; r < lines.size(); ++r) {
        std::string_view line = lines[r];
        size_t pos = 0;
        while (pos < line.size()) {
            if (line[pos] == ' ') {
                ++pos;
                continue;
            }
            // Tested before ScanOne, which would blame the program for the byte instead of
            // Phase01.tmp.
            if (auto what = LeftByPreprocessor(line, pos)) {
                Place at{static_cast<int>(r) + 1, static_cast<int>(pos) + 1};
                result.error = ScanError{UnknownChar, at, std::move(*what), true};
                return result;
            }
            result.error = ScanOne(line, pos, static_cast<int>(r) + 1, result.tokens);
            if (result.error) return result;
            // The token over the limit is scanned first so that its place is known, then dropped:
            // the error points at it and exactly MaxTokens remain. It is copied because pop_back
            // destroys the original.
            if (static_cast<int>(result.tokens.size()) > MaxTokens) {
                Token last = result.tokens.back();
                result.tokens.pop_back();
                result.error =
                    ScanError{TooManyTokens, {last.line, last.col}, std::string(TooManyTokensWhat)};
                return result;
            }
        }
    }
    return result;
}

} // namespace ternok::tools
