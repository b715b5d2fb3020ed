/*
 * Decides whether a word was meant as another keyword, and words the message that says so. SlipFor
 * and Backwards each join a spelling test with MayFollow, so a near miss counts only where the
 * next token suits the keyword. The tests look one token ahead, take nullptr as the end of the
 * text and keep no state, so calls may come in any order.
 */
#include "compiler/slips.h"

#include <algorithm>

namespace ternok::tools {

namespace {

// A null token matches no list, so a caller that accepts the end of the text has to test for it
// itself.
bool IsAny(const Token* t, std::initializer_list<Kind> kinds) {
    return t && std::find(kinds.begin(), kinds.end(), t->kind) != kinds.end();
}

bool StartsExpression(const Token* t) {
    return IsAny(t, {Kind::Name, Kind::Number, Kind::LParen, Kind::Minus});
}

// A statement, an empty one or a block's end.
bool StartsStatement(const Token* t) {
    return IsAny(t, {Kind::Name, Kind::Output, Kind::While, Kind::If, Kind::Semicolon, Kind::End,
                     Kind::Od, Kind::Fi, Kind::Else});
}

} // namespace

bool MayFollow(Kind keyword, const Token* next) {
    switch (keyword) {
    case Kind::Begin:
    case Kind::Do:
    case Kind::Then:
    case Kind::Else: return StartsStatement(next);
    // End accepts nothing but the end of the text; Od and Fi below accept it as well as a token
    // that separates or closes statements.
    case Kind::End: return next == nullptr;
    case Kind::Output: return IsAny(next, {Kind::LParen});
    case Kind::While:
    case Kind::If: return StartsExpression(next);
    case Kind::Od:
    case Kind::Fi:
        return !next || IsAny(next, {Kind::Semicolon, Kind::End, Kind::Od, Kind::Fi, Kind::Else});
    default: return false;
    }
}

bool OneSlipApart(std::string_view a, std::string_view b) {
    if (a.size() > b.size()) std::swap(a, b);
    // Equal words are no slip. Past this return the words differ in one place at least, so i stays
    // below b.size() and every substr start is in range.
    if (a == b || b.size() - a.size() > 1) return false;
    size_t i = 0;
    while (i < a.size() && a[i] == b[i]) ++i;
    // "whle" against "while" stops at i = 2, and "le" equals "le".
    if (a.size() < b.size()) return a.substr(i) == b.substr(i + 1); // one added
    if (a.substr(i + 1) == b.substr(i + 1)) return true;            // one changed
    // "whlie" against "while" stops at i = 2, where "li" stands for "il" and "e" remains on both
    // sides.
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
           a.substr(i + 2) == b.substr(i + 2); // two swapped
}

std::optional<Kind> SlipFor(std::string_view name, const Token* next,
                            std::initializer_list<Kind> keywords) {
    for (Kind k : keywords)
        if (OneSlipApart(name, KindWord(k)) && MayFollow(k, next)) return k;
    return std::nullopt;
}

bool Backwards(Kind written, const Token* next, Kind keyword) {
    std::string_view word = KindWord(keyword), other = KindWord(written);
    // A word that reads the same both ways must not match itself, hence the inequality. Giving
    // equal both ends of each word makes it compare the lengths too.
    return IsKeyword(written) && written != keyword &&
           std::equal(word.rbegin(), word.rend(), other.begin(), other.end()) &&
           MayFollow(keyword, next);
}

std::string ClosedBy(Kind keyword) {
    switch (keyword) {
    case Kind::Od: return "цикл закрывается словом od";
    case Kind::Fi: return "if закрывается словом fi";
    case Kind::Do: return "тело цикла открывается словом do";
    default: return "";
    }
}

std::string BackwardsMessage(Kind written, Kind keyword) {
    std::string head = std::string(KindWord(written)) + " вместо " + std::string(KindWord(keyword));
    std::string why = ClosedBy(keyword);
    return why.empty() ? head + "?" : head + "? " + why;
}

// A kind counts as a keyword when its own word is found again by KeywordKind, so no second list of
// keywords has to be kept here.
bool IsKeyword(Kind kind) { return KeywordKind(KindWord(kind)).has_value(); }

bool FollowsOperand(const Token* next) {
    return IsAny(next, {Kind::Plus, Kind::Minus, Kind::Star, Kind::Slash, Kind::Eq, Kind::Ne,
                        Kind::Lt, Kind::Gt, Kind::Le, Kind::Ge, Kind::RParen});
}

std::string SlipMessage(Kind keyword) {
    return "неизвестное слово: может быть, " + std::string(KindWord(keyword)) + "?";
}

std::string KeywordAsName(Kind keyword) {
    return std::string(KindWord(keyword)) + ": ключевое слово, оно не может быть именем";
}

} // namespace ternok::tools
