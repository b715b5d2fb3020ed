// Faults in the program text: the status of the tool that finds them and its
// diagnostic, which names the line and stays within the 80-column screen.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <sstream>

#include "workdir.h"

namespace tooltest {
namespace {

// Feeds faulty program texts to the tools, each in its own Workdir, and checks which tool stops,
// with what status, and what it prints. A row of Errors passes through SyntaxErrors as a test
// parameter, while the Diagnostic tests build their own cases for the caret, the wording, rows
// that are cut and the token limit. The output goes through Lines first, since the indexes rely on
// the order it gives: the head at 0, the program row at 1, the caret at 2. ParseHead then reads
// the position, and widths are taken with Columns because the messages are UTF-8.
struct ErrorCase {
    const char* name;
    std::vector<std::string> rows;
    const char* tool; // the tool that finds the fault
    int code;         // as the environment reads it
    int line;         // named by the diagnostic
};

// GoogleTest finds this by argument lookup when it prints a parameter. Without it a failing case
// would be shown as a dump of the struct's bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

const ErrorCase Errors[] = {
    {"EmptyTextHasNoBegin", {}, "compiler.exe", 245, 1},
    {"OnlyCommentsHaveNoBegin", {"{ nothing }", "  { here }"}, "compiler.exe", 245, 1},
    {"NoBegin", {"", "x := 1; output(x)", "end"}, "compiler.exe", 245, 2},
    {"TextEndsBeforeEnd", {"begin", "  x := 1;", "  output(x)"}, "compiler.exe", 246, 3},
    {"WrongCloserAtTop", {"begin", "  x := 1", "od"}, "compiler.exe", 246, 3},
    {"TextAfterEnd", {"begin", "  x := 1", "end", "output(x)"}, "compiler.exe", 247, 4},
    {"SemicolonAfterEnd", {"begin x := 1 end;"}, "compiler.exe", 247, 1},
    {"NoSemicolon", {"begin", "  x := 1", "  y := 2", "end"}, "compiler.exe", 249, 2},
    {"NoSemicolonBeforeOutput", {"begin x := 1 output(x) end"}, "compiler.exe", 249, 1},
    {"NameWithoutAssign", {"begin", "  x = 1", "end"}, "compiler.exe", 250, 2},
    {"ColonAlone", {"begin", "  x : 1", "end"}, "compiler.exe", 250, 2},
    {"StatementStartsWithNumber", {"begin", "  5 := x", "end"}, "compiler.exe", 250, 2},
    {"StatementStartsWithKeyword", {"begin x := 1;", "  do := 2 end"}, "compiler.exe", 250, 2},
    {"OutputWithoutOpen", {"begin", "  output 5", "end"}, "compiler.exe", 251, 2},
    {"OutputWithoutClose", {"begin", "  output(5", "end"}, "compiler.exe", 252, 2},
    {"WhileWithoutDo", {"begin", "  while x < 1", "    x := 1 od", "end"}, "compiler.exe", 253, 2},
    {"WhileWithoutOd", {"begin", "  while x < 1 do", "    x := 1", "end"}, "compiler.exe", 254, 4},
    {"WhileEndsWithFi", {"begin while x < 1 do x := 1 fi end"}, "compiler.exe", 254, 1},
    {"TextEndsInWhile", {"begin", "  while x < 1 do x := 1;"}, "compiler.exe", 254, 2},
    {"ExpressionWithoutClose", {"begin", "  x := (1 + 2 * 3;", "end"}, "compiler.exe", 255, 2},
    {"ConditionWithoutClose", {"begin if (x < 1 then fi end"}, "compiler.exe", 255, 1},
    {"ConditionWithoutComparison",
     {"begin", "  if x then x := 1 fi", "end"},
     "compiler.exe",
     256,
     2},
    {"AssignInCondition", {"begin", "  while x := 1 do od", "end"}, "compiler.exe", 256, 2},
    {"IfWithoutThen", {"begin", "  if x < 1", "    x := 1 fi", "end"}, "compiler.exe", 257, 2},
    {"IfWithoutFi", {"begin", "  if x < 1 then x := 1", "end"}, "compiler.exe", 258, 3},
    {"ElseWithoutFi",
     {"begin", "  if x < 1 then x := 1 else x := 2 od", "end"},
     "compiler.exe",
     258,
     2},
    {"MissingOperand", {"begin", "  x := 1 + ;", "end"}, "compiler.exe", 243, 2},
    {"EmptyParentheses", {"begin", "  output()", "end"}, "compiler.exe", 243, 2},
    {"UnknownCharacter", {"begin", "  x := 1 # 2", "end"}, "scaner.exe", 240, 2},
    {"CyrillicOutsideComment", {"begin", "  икс := 1", "end"}, "scaner.exe", 240, 2},
    {"StrayClosingBrace", {"begin x := 1 }", "end"}, "scaner.exe", 240, 1},
    {"UnderscoreFirst", {"begin", "  _x := 1", "end"}, "scaner.exe", 240, 2},
    {"NumberTooLarge", {"begin", "  x := 9223372036854775808", "end"}, "scaner.exe", 241, 2},
    {"UnclosedComment", {"begin", "  { no end", "  x := 1", "end"}, "preproc.exe", 242, 2},
};

// A diagnostic starts on a line of its own: the screen's cursor stands after
// the environment's title when a tool starts.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    // With a start position of 0, rfind can match at index 0 alone, so this asks whether the text
    // begins with a newline. The check does not stop the function, so the next line must cope with
    // an empty text.
    EXPECT_EQ(text.rfind('\n', 0), 0u) << text;
    // Drops the leading newline. On an empty text substr(1) would throw, hence the 0; the result
    // is then an empty list, which the callers catch by asserting at least three lines before they
    // index.
    std::istringstream in(text.substr(text.empty() ? 0 : 1));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int Columns(const std::string& utf8) {
    int n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so each character counts
    // once, as one column. "Ст" is four bytes and gives 2.
    for (char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// The head names the place twice: as row and column, and as the editor's
// position indicator shows it, column:row with three digits each.
struct Head {
    int line = 0, col = 0;
};

// Gives nothing when the line has another form or when its two positions disagree, so callers
// assert on the result before they use it.
std::optional<Head> ParseHead(const std::string& line) {
    static const std::regex HeadPattern(
        "Строка ([0-9]+), столбец ([0-9]+) \\(в редакторе ([0-9]{3}):([0-9]{3})\\):");
    std::smatch m;
    // regex_match has to cover the whole line, so extra text after the final colon is refused as
    // well.
    if (!std::regex_match(line, m, HeadPattern)) return std::nullopt;
    int row = std::stoi(m[1]), col = std::stoi(m[2]);
    // The groups are crossed on purpose: the editor's form puts the column first. For row 43 and
    // column 12 it reads 012:043, so group 3 is held against the column and group 4 against the
    // row; stoi reads the padded digits as decimal.
    if (std::stoi(m[3]) != col || std::stoi(m[4]) != row) return std::nullopt;
    return Head{row, col};
}

class SyntaxErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(SyntaxErrors, StatusAndDiagnosticNamingTheLine) {
    const ErrorCase& c = GetParam();
    Workdir dir;
    CompileResult r = dir.Compile(c.rows);
    EXPECT_EQ(r.failed, c.tool);
    EXPECT_EQ(r.result.signal, 0);
    // A process status keeps only the low eight bits, so 256 would arrive as 0 and look like
    // success. Codes above 255 are therefore expected less 255: 256 becomes 1 and 258 becomes 3,
    // while 255 stays as it is.
    EXPECT_EQ(r.result.status, c.code > 255 ? c.code - 255 : c.code);
    std::vector<std::string> lines = Lines(r.result.out);
    // This must be an ASSERT, because lines[0] is read next and a short output would be indexed
    // past its end.
    ASSERT_GE(lines.size(), 3u) << r.result.out;
    EXPECT_LE(lines.size(), 4u) << r.result.out;
    std::optional<Head> head = ParseHead(lines[0]);
    ASSERT_TRUE(head) << lines[0];
    EXPECT_EQ(head->line, c.line) << r.result.out;
    for (const std::string& line : lines) EXPECT_LT(Columns(line), 80) << line;
    EXPECT_FALSE(dir.Exists("Zero.com"));
}

// The case name becomes part of the test's name, so a new row in Errors needs a name that is
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Tools, SyntaxErrors, testing::ValuesIn(Errors),
                         [](const auto& info) { return std::string(info.param.name); });

// The row stands on a line of its own and the caret under the column the
// head names, also after a comment on the line and far to the right.
TEST(Diagnostic, CaretUnderTheFault) {
    // The column is that of the token found where a semicolon was due. In the first row "y" is the
    // 14th character. The last row is 13 + 52 + 13 = 78 characters long, with its "z" at 13 + 52 +
    // 7 + 1 = 73, which tests the caret near the right edge.
    struct Case {
        std::string row;
        int col;
    } cases[] = {
        {"begin x := 1 y := 2 end", 14},
        {"begin {comment} x := 1 y := 2 end", 24},
        {"begin x := 1;" + std::string(45, ' ') + "y := 2 z := 3 end", 66},
        {"begin x := 1;" + std::string(52, ' ') + "y := 2 z := 3", 73},
    };
    for (const Case& c : cases) {
        Workdir dir;
        CompileResult r = dir.Compile({c.row});
        std::vector<std::string> lines = Lines(r.result.out);
        ASSERT_GE(lines.size(), 3u) << r.result.out;
        std::optional<Head> head = ParseHead(lines[0]);
        ASSERT_TRUE(head) << lines[0];
        EXPECT_EQ(head->col, c.col) << r.result.out;
        // The row is ASCII here, so its columns and bytes agree.
        size_t caret = lines[2].find('^');
        ASSERT_NE(caret, std::string::npos);
        size_t column = static_cast<size_t>(Columns(lines[2].substr(0, caret)));
        ASSERT_LT(column, lines[1].size()) << r.result.out;
        // Compares characters rather than offsets, so the check holds however far the printed row
        // is shifted from the program row. The column counts from 1 and the string from 0, hence
        // the minus one.
        EXPECT_EQ(lines[1][column], c.row[static_cast<size_t>(c.col - 1)]) << r.result.out;
        for (const std::string& line : lines) EXPECT_LT(Columns(line), 80) << line;
    }
}

// The habits of other languages and the closers a block can take: each
// said in its message, with the status the fault has.
TEST(Diagnostic, SaysWhatAStudentMeant) {
    // When the next token is on a later row, the position is just past the last token of the row
    // before: "    x := x + 1" has 14 characters and the fault is at 3, 15. When the token is on
    // the same row, its own column is named: in "x := 2x" after "begin " the second "x" is column
    // 13.
    struct Case {
        std::vector<std::string> rows;
        int code;
        int line, col;
        std::string says;
    } cases[] = {
        {{"begin", "  while x < 5 do", "    x := x + 1", "  output(x)", "end"},
         249,
         3,
         15,
         "ожидается ; или od"},
        {{"begin", "  if x > 1 then x := 1", "  output(x) fi", "end"},
         249,
         2,
         23,
         "ожидается ;, else или fi"},
        {{"begin if x > 1 then x := 1 else x := 2", "  output(x) fi end"},
         249,
         1,
         39,
         "ожидается ; или fi"},
        {{"begin", "  x := 1", "  output(x)", "end"}, 249, 2, 9, "ожидается ; или end"},
        {{"begin if x == 1 then output(1) fi end"}, 243, 1, 13, "сравнение пишется одним знаком ="},
        {{"begin if (x < 1) then output(1) fi end"},
         255,
         1,
         13,
         "условие пишется без скобок: if a < b then"},
        {{"begin while (x + 1 > 1) do x := 1 od end"},
         255,
         1,
         20,
         "условие пишется без скобок: while a < b do"},
        {{"begin if x != 1 then output(1) fi end"}, 240, 1, 12, "не равно пишется <>"},
        {{"begin x := 2x end"}, 249, 1, 13, "число и имя подряд: нужен знак, 2 * x"},
        {{"begin output(10y) end"}, 252, 1, 16, "нужен знак, 10 * y"},
        {{"begin if x > 1 and x < 5 then output(1) fi end"},
         257,
         1,
         16,
         "в условии одно сравнение: and и or нет"},
        {{"begin while x > 1 or x < 5 do x := 1 od end"},
         253,
         1,
         19,
         "в условии одно сравнение: and и or нет"},
        {{"begin if x and y then output(1) fi end"},
         256,
         1,
         12,
         "в условии одно сравнение: and и or нет"},
    };
    for (const Case& c : cases) {
        Workdir dir;
        RunResult r = dir.Compile(c.rows).result;
        // Names the case in each failure message below, since all the cases share one test body.
        SCOPED_TRACE(c.says);
        EXPECT_EQ(r.status, c.code > 255 ? c.code - 255 : c.code) << r.out;
        std::vector<std::string> lines = Lines(r.out);
        ASSERT_GE(lines.size(), 3u) << r.out;
        std::optional<Head> head = ParseHead(lines[0]);
        ASSERT_TRUE(head) << lines[0];
        EXPECT_EQ(head->line, c.line);
        EXPECT_EQ(head->col, c.col);
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        for (const std::string& line : lines) EXPECT_LT(Columns(line), 80) << line;
    }
}

// A row wider than the screen (a hand-made token file can hold one) is cut
// to a window around the column and marked where it is cut; the caret still
// stands under the column.
TEST(Diagnostic, ARowCutToTheScreenIsMarked) {
    std::string row(150, ' ');
    // Puts a letter at every tenth column, "a" at index 0 up to "o" at index 140, so that the row
    // has text on both sides of any window.
    for (size_t i = 0; i < row.size(); i += 10) row[i] = static_cast<char>('a' + i / 10 % 26);
    struct Case {
        int col;
        bool left, right;
    } cases[] = {{3, false, true}, {75, true, true}, {149, true, false}};
    for (const Case& c : cases) {
        // The three columns fall on indexes 2, 74 and 148, which hold blanks. That is why writing
        // a blank back after the run restores the row for the next case.
        row[static_cast<size_t>(c.col - 1)] = 'Z';
        Workdir dir;
        dir.Write("FileName.tmp", "Zero.com");
        // Written by hand, as the preprocessor refuses a row of more than 78 columns. The lone
        // token is "end" at the wanted column, so the compiler misses "begin" there and stops with
        // 245.
        dir.Write("Phase02.tmp", "ternok tokens\nlines 1\n|" + row + "\ntokens 1\n1 " +
                                     std::to_string(c.col) + " end\n");
        RunResult r = dir.Tool("compiler.exe");
        row[static_cast<size_t>(c.col - 1)] = ' ';
        EXPECT_EQ(r.status, 245);
        std::vector<std::string> lines = Lines(r.out);
        ASSERT_GE(lines.size(), 3u) << r.out;
        EXPECT_EQ(lines[1].rfind("◄", 0) == 0, c.left) << lines[1];
        EXPECT_EQ(lines[1].ends_with("►"), c.right) << lines[1];
        // The marks take one column each, like the characters they stand for.
        std::u32string shown;
        // Builds one element for each character, so that an index into it is a column.
        // Continuation bytes are dropped and everything but the "Z" becomes a dot, which lets the
        // three-byte arrow marks count as one place.
        for (size_t i = 0; i < lines[1].size(); ++i)
            if ((lines[1][i] & 0xC0) != 0x80) shown += lines[1][i] == 'Z' ? U'Z' : U'.';
        size_t caret = static_cast<size_t>(Columns(lines[2].substr(0, lines[2].find('^'))));
        ASSERT_LT(caret, shown.size()) << r.out;
        EXPECT_EQ(shown[caret], U'Z') << r.out;
        for (const std::string& line : lines) EXPECT_LT(Columns(line), 80) << line;
    }
}

TEST(Diagnostic, AtMost500Tokens) {
    // "begin", then 41 rows of twelve tokens: 493 tokens.
    std::vector<std::string> rows{"begin"};
    // Each row holds two assignments of six tokens, the semicolon included, so 41 rows give 492,
    // and "begin" makes 493. The last row adds 7 tokens for exactly 500, then 8 for 501.
    for (int i = 0; i < 41; ++i) rows.push_back("x := x + 1; y := y + 1;");
    Workdir dir;
    rows.push_back("x := 1;;; end"); // 500
    EXPECT_EQ(dir.Compile(rows).failed, "");
    rows.back() = "x := 1;;;; end"; // 501: the "end" is one too many
    CompileResult r = dir.Compile(rows);
    EXPECT_EQ(r.failed, "scaner.exe");
    EXPECT_EQ(r.result.status, 145);
    // Row 43 is "begin", the 41 rows and the last one. In "x := 1;;;; end" the "end" starts at
    // column 12, so the message names the first token over the limit.
    EXPECT_EQ(r.result.out.rfind("\nСтрока 43, столбец 12 (в редакторе 012:043):\n", 0), 0u)
        << r.result.out;
}

} // namespace
} // namespace tooltest
