#include "check/random_cases.h"

#include <cctype>
#include <random>
#include <string>

#include "check/text.h"
#include "random/random_program.h"

namespace ternok::check {

namespace {

using Rng = std::mt19937_64;

constexpr size_t RowWidth = 78, MaxRows = 108;
constexpr int MaxTokens = 500;

bool Chance(Rng& rng, int percent) { return static_cast<int>(rng() % 100) < percent; }
size_t Pick(Rng& rng, size_t n) { return static_cast<size_t>(rng() % n); }

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Two tokens written with no blank between them stay two tokens unless they
// would run into one: a word into a word, or `:` `<` `>` into `=` or `>`.
bool MayJoin(const std::string& left, const std::string& right) {
    char a = left.back(), b = right.front();
    if (IsWordChar(a) && IsWordChar(b)) return false;
    return !((a == ':' || a == '<' || a == '>') && (b == '=' || b == '>'));
}

// A word in capitals, or with its first letter so, now and then.
std::string Cased(Rng& rng, std::string word) {
    if (!std::isalpha(static_cast<unsigned char>(word.front())) || !Chance(rng, 15)) return word;
    bool all = Chance(rng, 50);
    for (size_t i = 0; i < word.size() && (all || i == 0); ++i)
        word[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[i])));
    return word;
}

// Among them a `{` inside a comment, which opens nothing: the first `}`
// ends the comment.
const char* const Comments[] = {"{ счётчик }",
                                "{x}",
                                "{ сумма := 0 }",
                                "{}",
                                "{ while i < 10 do od }",
                                "{ Переменная }",
                                "{ { вложенных нет }",
                                "{ a {b}"};

struct Layout {
    Rng& rng;
    std::vector<std::string> rows{std::string()};
    size_t width = RowWidth;

    void NewRow() {
        rows.emplace_back(Pick(rng, 4) * 2, ' ');
        width = 30 + Pick(rng, RowWidth - 30 + 1);
    }

    // Puts `piece` on the current row, or on a new one when it does not fit.
    void Put(const std::string& piece, bool blank_before) {
        std::string& row = rows.back();
        bool blank = blank_before && !row.empty() && row.back() != ' ';
        if (row.size() + blank + piece.size() > width &&
            row.find_first_not_of(' ') != std::string::npos) {
            NewRow();
            blank = false;
        }
        rows.back() += (blank ? " " : "") + piece;
    }

    void Word(const std::string& word, const std::string& previous) {
        bool blank = previous.empty() || !MayJoin(previous, word) || Chance(rng, 70);
        Put(Cased(rng, word), blank);
        if (Chance(rng, 3)) Put(Cp866(Comments[Pick(rng, std::size(Comments))]), true);
        if (Chance(rng, 1)) { // a comment over two rows or three
            Put("{", true);
            NewRow();
            if (Chance(rng, 30)) {
                Put(Cp866("ЕЩЁ { строка"), true);
                NewRow();
            }
            Put(Cp866("продолжение }"), true);
        }
    }
};

// The generator's rows, split into words again and laid out anew; a text
// that no longer fits the editor's rows keeps the generator's layout.
std::vector<std::string> LaidOut(Rng& rng, const std::vector<std::string>& plain) {
    Layout layout{rng};
    std::string previous;
    for (const std::string& row : plain) {
        for (size_t i = 0; i < row.size();) {
            size_t end = row.find(' ', i);
            if (end == std::string::npos) end = row.size();
            std::string word = row.substr(i, end - i);
            i = end + 1;
            if (word.empty()) continue;
            layout.Word(word, previous);
            previous = word;
        }
    }
    if (layout.rows.size() > MaxRows) return plain;
    for (const std::string& row : layout.rows)
        if (row.size() > RowWidth) return plain;
    return layout.rows;
}

} // namespace

std::vector<Case> RandomCases(uint64_t seed, int count) {
    Rng rng(seed);
    std::vector<Case> cases;
    // Only programs that fit the editor's text and the token limit: the
    // limits have cases of their own.
    while (static_cast<int>(cases.size()) < count) {
        std::vector<std::string> rows = progen::ProgramRows(progen::RandomProgram(rng));
        if (rows.size() > MaxRows || progen::TokenCount(rows) > MaxTokens) continue;
        std::string title = "случайная программа " + std::to_string(cases.size() + 1);
        cases.push_back(TextCase(title, LaidOut(rng, rows)));
    }
    return cases;
}

} // namespace ternok::check
