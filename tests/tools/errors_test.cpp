// Faults in the program text: the status of the tool that finds them and its
// diagnostic, which names the line and stays within the 80-column screen.
#include "workdir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tooltest {
namespace {

struct ErrorCase {
    const char* name;
    std::vector<std::string> rows;
    const char* tool; // the tool that finds the fault
    int code;         // as the environment reads it
    int line;         // named by the diagnostic
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

const ErrorCase kErrors[] = {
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
    EXPECT_EQ(text.rfind('\n', 0), 0u) << text;
    std::istringstream in(text.substr(text.empty() ? 0 : 1));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int Columns(const std::string& utf8) {
    int n = 0;
    for (char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

class SyntaxErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(SyntaxErrors, StatusAndDiagnosticNamingTheLine) {
    const ErrorCase& c = GetParam();
    Workdir dir;
    CompileResult r = dir.Compile(c.rows);
    EXPECT_EQ(r.failed, c.tool);
    EXPECT_EQ(r.result.signal, 0);
    EXPECT_EQ(r.result.status, c.code > 255 ? c.code - 255 : c.code);
    std::vector<std::string> lines = Lines(r.result.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(lines.size(), 2u) << r.result.out;
    EXPECT_EQ(lines[0].rfind("Строка " + std::to_string(c.line) + ", ", 0), 0u) << r.result.out;
    for (const std::string& line : lines) EXPECT_LT(Columns(line), 80) << line;
    EXPECT_FALSE(dir.Exists("Zero.com"));
}

INSTANTIATE_TEST_SUITE_P(Tools, SyntaxErrors, testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// The caret stands under the column the diagnostic names, also when a long
// line is cut to fit the screen and when a comment came before on the line.
TEST(Diagnostic, CaretUnderTheFault) {
    struct Case {
        std::string row;
        int col;
    } cases[] = {
        {"begin x := 1 y := 2 end", 14},
        {"begin {comment} x := 1 y := 2 end", 24},
        {"begin x := 1;" + std::string(45, ' ') + "y := 2 z := 3 end", 66},
    };
    for (const Case& c : cases) {
        Workdir dir;
        CompileResult r = dir.Compile({c.row});
        std::vector<std::string> lines = Lines(r.result.out);
        ASSERT_EQ(lines.size(), 2u) << r.result.out;
        std::string head = "Строка 1, столбец " + std::to_string(c.col) + ": ";
        ASSERT_EQ(lines[0].rfind(head, 0), 0u) << lines[0];
        // The program line is ASCII after its head, so there columns and
        // bytes agree.
        size_t caret = lines[1].find('^');
        ASSERT_NE(caret, std::string::npos);
        size_t caretColumn = static_cast<size_t>(Columns(lines[1].substr(0, caret)));
        size_t inLine = head.size() + caretColumn - static_cast<size_t>(Columns(head));
        ASSERT_LT(inLine, lines[0].size());
        EXPECT_EQ(lines[0][inLine], c.row[static_cast<size_t>(c.col - 1)]) << r.result.out;
        for (const std::string& line : lines) EXPECT_LT(Columns(line), 80) << line;
    }
}

TEST(Diagnostic, AtMost500Tokens) {
    // "begin", then 41 rows of twelve tokens: 493 tokens.
    std::vector<std::string> rows{"begin"};
    for (int i = 0; i < 41; ++i) rows.push_back("x := x + 1; y := y + 1;");
    Workdir dir;
    rows.push_back("x := 1;;; end"); // 500
    EXPECT_EQ(dir.Compile(rows).failed, "");
    rows.back() = "x := 1;;;; end"; // 501: the "end" is one too many
    CompileResult r = dir.Compile(rows);
    EXPECT_EQ(r.failed, "scaner.exe");
    EXPECT_EQ(r.result.status, 145);
    EXPECT_EQ(r.result.out.rfind("\nСтрока 43, столбец 12: ", 0), 0u) << r.result.out;
}

} // namespace
} // namespace tooltest
