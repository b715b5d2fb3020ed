// A program for every status a tool returns for a fault in the text, with
// the fault on the first row and again on row 108, the last the editor has.
#include <algorithm>
#include <string>

#include "check/corpus.h"
#include "check/text.h"

namespace ternok::check {

namespace {

constexpr int LastRow = 108;

// The text before the fault, and the row that holds it. On the first row
// the two stand on one row; on the last, `head` is row 1 and `tail` row 108.
struct FaultProgram {
    int status; // as the editor reports it
    const char* head;
    const char* tail;
};

constexpr FaultProgram FaultPrograms[] = {
    {242, "Begin output(1) end", "{ комментарий без конца"},
    {240, "begin x := 1;", "x := х end"}, // a Cyrillic х
    {241, "begin x := 1;", "x := 9223372036854775808 end"},
    {243, "BEGIN x := 1;", "x := ; END"},
    {244, "begin x := 1;", "do x := 1 end"},
    {245, "", "x := 1"},
    {246, "begin x := 1;", "x := 2"},
    {247, "begin x := 1 end", "x"},
    {249, "begin x := 1;", "y := 2 z := 3 end"},
    {250, "begin x := 1;", "x + 1 end"},
    {251, "begin x := 1;", "output 1 end"},
    {252, "begin x := 1;", "output(1 end"},
    {253, "begin x := 1;", "while x < 1 x := 1 od end"},
    {254, "begin x := 1;", "while x < 1 do x := 1 end"},
    {255, "begin x := 1;", "x := (1 + 2 end"},
    {256, "begin x := 1;", "if x then x := 1 fi end"},
    {257, "begin x := 1;", "If x < 1 x := 1 fi end"},
    {258, "begin x := 1;", "if x < 1 then x := 1 end"},
    {0, "begin x := 7;", "output(x * 6) end"},
};

std::string Title(int status, int row) {
    if (status == 0) return "верная программа с концом в строке " + std::to_string(row);
    return "код " + std::to_string(status) + " в строке " + std::to_string(row);
}

Case OnFirstRow(const FaultProgram& p) {
    std::string head = p.head;
    std::string row = head.empty() ? p.tail : head + " " + p.tail;
    return TextCase(Title(p.status, 1), {Cp866(row)});
}

Case OnLastRow(const FaultProgram& p) {
    std::vector<std::string> rows(LastRow);
    rows.front() = Cp866(p.head);
    rows.back() = Cp866(p.tail);
    return TextCase(Title(p.status, LastRow), rows);
}

Case TooManyTokens() { return TextCase(Title(145, LastRow), RowsOf501Tokens()); }

// A comment padded with dots before its '}' to the width of a row.
std::string WholeRow(std::string comment) {
    comment.insert(comment.size() - 1, 78 - comment.size(), '.');
    return comment;
}

// Every row used to its last column, comments with Cyrillic in them: a text
// as large as the editor writes, which translates.
Case FullText() {
    std::vector<std::string> rows{WholeRow("begin {}")};
    while (rows.size() < LastRow - 1) rows.push_back(WholeRow(Cp866("{ строка комментария }")));
    std::string tail = " := 1 end";
    rows.push_back(std::string(78 - tail.size(), 'a') + tail);
    return TextCase("текст из 108 строк по 78 столбцов", rows);
}

} // namespace

// 501 tokens, the 501st on row 108: `begin` and semicolons, as close as a
// row holds them, then `end`. 501 tokens never fit on row 1.
std::vector<std::string> RowsOf501Tokens() {
    std::vector<std::string> rows(LastRow);
    rows.front() = "begin";
    int semicolons = 499;
    for (size_t r = 1; semicolons > 0; ++r) {
        int n = std::min(semicolons, 78);
        rows[r] = std::string(static_cast<size_t>(n), ';');
        semicolons -= n;
    }
    rows.back() = "end";
    return rows;
}

std::vector<Case> FaultCases() {
    std::vector<Case> cases;
    for (const FaultProgram& p : FaultPrograms) {
        cases.push_back(OnFirstRow(p));
        cases.push_back(OnLastRow(p));
    }
    cases.push_back(TooManyTokens());
    cases.push_back(TextCase("пустой текст", {}));
    cases.push_back(FullText());
    return cases;
}

} // namespace ternok::check
