/*
 * Looks words up in fixed tables of other languages' keywords and builds the Russian message that
 * says what to write instead. The lookups keep no state and give false or nullopt for a word they
 * do not know, so they can be asked in any order. Messages are put together by NotInLanguage, with
 * the texts about remainders and closers taken from shared definitions.
 */
#include "compiler/habits.h"

#include <algorithm>
#include <initializer_list>

#include "common/status.h"
#include "compiler/slips.h"

namespace ternok::tools {

namespace {

// The match is exact, including case: "print" is found, "Print" is not.
bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), name) != words.end();
}

// What this language has instead of each kind of statement.
constexpr std::string_view Loop = "цикл пишется while условие do ... od";
constexpr std::string_view Choice = "выбор пишется if ... then ... else ... fi";
constexpr std::string_view Ending = "программа кончается на end";
constexpr std::string_view NoInput = "значения задаёт присваивание x := 5";

// Only `word` is compared with the input; `shown` may be longer, as repeat is reported as "repeat
// ... until".
struct OtherWord {
    std::string_view word;
    std::string_view shown; // the statement as the message names it
    std::string_view instead;
};

// The search takes the first row that matches, so a word should have one row. "loop" is also in
// Closers: whether it opens or closes a loop depends on which function is asked.
constexpr OtherWord Statements[] = {
    {"for", "for", Loop},
    {"repeat", "repeat ... until", Loop},
    {"loop", "loop", Loop},
    {"break", "break", "цикл кончается, когда ложно условие while"},
    {"return", "return", Ending},
    {"exit", "exit", Ending},
    {"switch", "switch", Choice},
    {"case", "case", Choice},
    {"goto", "goto", "есть только while ... od и if ... fi"},
    {"read", "read", NoInput},
    {"readln", "readln", NoInput},
    {"input", "input", NoInput},
    {"scanf", "scanf", NoInput},
    {"cin", "cin", NoInput},
};

struct ClosingWord {
    std::string_view word;
    Kind meant;
};

// One word each, and the words that follow an end (end if).
constexpr ClosingWord Closers[] = {
    {"done", Kind::Od}, {"wend", Kind::Od}, {"endwhile", Kind::Od}, {"enddo", Kind::Od},
    {"next", Kind::Od}, {"loop", Kind::Od}, {"endif", Kind::Fi},
};
// Kept apart from Closers because these words close something only after end; while, do and if
// alone belong to this language.
constexpr ClosingWord AfterEnd[] = {
    {"while", Kind::Od}, {"do", Kind::Od}, {"loop", Kind::Od}, {"if", Kind::Fi}};

// The word after end may be a keyword token or a plain name, as loop is; this gives both as text,
// so one table serves them.
std::string_view Spelt(const Token& t) { return t.kind == Kind::Name ? t.text : KindWord(t.kind); }

// Copies both views into a new string, so the message does not depend on the token's text staying
// alive.
std::string NotInLanguage(std::string_view written, std::string_view instead) {
    return std::string(written) + " в языке нет: " + std::string(instead);
}

} // namespace

bool IsOutputWord(std::string_view name) {
    return IsOneOf(name, {"print", "println", "printf", "write", "writeln", "puts", "cout"});
}

bool IsDeclarationWord(std::string_view name) {
    return IsOneOf(name, {"int", "integer", "long", "short", "unsigned", "signed", "char", "float",
                          "double", "real", "bool", "boolean", "string", "var", "dim", "let",
                          "auto", "const"});
}

std::optional<std::string> OtherStatement(std::string_view name) {
    for (const OtherWord& s : Statements)
        if (s.word == name) return NotInLanguage(s.shown, s.instead);
    return std::nullopt;
}

std::optional<std::string> OtherOperator(std::string_view name) {
    // mod and div are named as written, but get different advice: a remainder has to be spelt out
    // as an expression, while division already has its own sign.
    if (name == "mod") return NotInLanguage(name, RemainderWhat);
    if (name == "div") return NotInLanguage(name, "деление и так целое, пишется a / b");
    return std::nullopt;
}

std::optional<std::string> OtherElseIf(std::string_view name) {
    if (!IsOneOf(name, {"elseif", "elsif", "elif"})) return std::nullopt;
    // Two fi are needed because the inner if is a statement of its own inside the else branch, and
    // each if has its own closer.
    return NotInLanguage(name, "пишут else if ... fi fi");
}

// `tokens` tells how much of the input the closer covers: done gives Od and 1, end if gives Fi and
// 2. A name missing from Closers falls through to the next test and yields nothing.
std::optional<OtherCloser> OtherCloserAt(const Token& first, const Token* second) {
    if (first.kind == Kind::Name)
        for (const ClosingWord& c : Closers)
            if (c.word == first.text)
                return OtherCloser{c.meant, 1, NotInLanguage(c.word, ClosedBy(c.meant))};
    // end by itself is this language's own word for the end of the program, so it counts as a
    // foreign closer only when a word from AfterEnd follows; at the end of the text there is no
    // second token to look at.
    if (first.kind != Kind::End || !second) return std::nullopt;
    for (const ClosingWord& c : AfterEnd)
        if (c.word == Spelt(*second))
            return OtherCloser{c.meant, 2,
                               NotInLanguage("end " + std::string(c.word), ClosedBy(c.meant))};
    return std::nullopt;
}

} // namespace ternok::tools
