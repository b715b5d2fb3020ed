// Whole programs through the three tools, and what their executables print.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "random/random_program.h"
#include "workdir.h"

namespace tooltest {

using namespace ternok::progen;

namespace {

// One program and the whole of what it must print. Each output() in it contributes one number and
// a newline, so output is compared as it stands, with no trimming.
struct ProgramCase {
    const char* name;
    std::vector<std::string> rows;
    std::string output;
};

// The test library finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProgramCase. A failing case is then shown by its name and not as a dump of its bytes.
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

// Compiles the rows and runs the executable; the tools must be silent.
RunResult CompileAndRun(const Workdir& dir, const std::vector<std::string>& rows) {
    CompileResult c = dir.Compile(rows);
    // These are EXPECT and not ASSERT because an ASSERT needs a function that returns void. After
    // a failed compile the run below therefore still takes place, and the caller's own checks add
    // their failures to this one.
    EXPECT_EQ(c.failed, "") << c.result.out;
    EXPECT_EQ(c.result.out, "");
    return dir.Run(dir.Path("Zero.com"), {"  "});
}

// Variables are read here without being assigned, which relies on their starting at 0. Values wrap
// modulo 2^64: 3037000500 squared is 9223372037000250000, which less 2^64 prints as
// -9223372036709301616. Division drops the fraction, so -7 / 2 is -3. In ColdVariablesInMemory x
// goes 5, 6, 4, 12, 24, 25. The names become test names, so a new row needs one that is unique and
// made of letters, digits or underscores.
const ProgramCase ProgramCases[] = {
    {"LoopSum",
     {"begin", "  s := 0; i := 1;", "  while i <= 10 do s := s + i; i := i + 1 od;", "  output(s)",
      "end"},
     "55\n"},
    {"LoopThatNeverRuns", {"begin while 1 > 2 do output(1) od; output(7) end"}, "7\n"},
    {"NestedLoops",
     {"begin", "  i := 1;", "  while i <= 3 do", "    j := 1;",
      "    while j <= i do output(i * 10 + j); j := j + 1 od;", "    i := i + 1", "  od", "end"},
     "11\n21\n22\n31\n32\n33\n"},
    {"NestedIfElse",
     {"begin", "  n := -2;", "  while n <= 2 do", "    if n < 0 then output(-1) else",
      "      if n = 0 then output(0) else output(1) fi fi;",
      "    if n <> 0 then if n >= 1 then output(100) fi else output(200) fi;", "    n := n + 1",
      "  od", "end"},
     "-1\n-1\n0\n200\n1\n100\n1\n100\n"},
    {"AllComparisonsBothWays",
     {"begin x := 5;", "  if x = 5 then output(1) fi; if 5 = x then output(2) fi;",
      "  if x <> 4 then output(3) fi; if 4 <> x then output(4) fi;",
      "  if x < 6 then output(5) fi; if 4 < x then output(6) fi;",
      "  if x > 4 then output(7) fi; if 6 > x then output(8) fi;",
      "  if x <= 5 then output(9) fi; if 5 <= x then output(10) fi;",
      "  if x >= 5 then output(11) fi; if 5 >= x then output(12) fi;",
      "  if x < 5 then output(0) fi; if x > 5 then output(0) fi;",
      "  if x + 1 < x * 2 then output(13) fi; if x = x then output(14) fi", "end"},
     "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n"},
    {"Precedence",
     {"begin output(2 + 3 * 4); output((2 + 3) * 4); output(10 - 4 - 3);",
      "  output(100 / 10 / 5); output(2 * 3 + 4 * 5); output(7 - 2 * 3 + 1);",
      "  a := 2; b := 3; c := 4; output(a + b * c); output((a + b) * c);", "  output(a - b - c);",
      "  output(c * c / a / a); output(a * (b + c * (a + b)))", "end"},
     "14\n20\n3\n2\n26\n2\n14\n20\n-5\n4\n46\n"},
    {"UnaryMinusAndNegatives",
     {"begin output(-5); output(- -5); output(-(2 + 3)); output(2 * -3);",
      "  x := 7; output(-x); output(x - -x); output(-x * -x); output(0 - 123456789)", "end"},
     "-5\n5\n-5\n-6\n-7\n14\n49\n-123456789\n"},
    {"LargeValuesWrapAround",
     {"begin", "  big := 9223372036854775807; output(big); output(big + 1);",
      "  min := -9223372036854775807 - 1; output(min); output(min - 1); output(-min);",
      "  output(big * 2); m := 3037000500; output(m * m);", "  output(9223372036854775807 + 1)",
      "end"},
     "9223372036854775807\n-9223372036854775808\n-9223372036854775808\n"
     "9223372036854775807\n-9223372036854775808\n-2\n-9223372036709301616\n"
     "-9223372036854775808\n"},
    {"DivisionTruncatesTowardZero",
     {"begin output(7 / 2); output(-7 / 2); output(7 / -2); output(-7 / -2);",
      "  a := 7; b := 2; output(a / b); output(-a / b); output(a / -b);", "  output(-a / -b);",
      "  output(a / 7); output(a / 8); output(0 / a)", "end"},
     "3\n-3\n-3\n3\n3\n-3\n-3\n3\n1\n0\n0\n"},
    {"DivisionByConstants",
     {"begin n := 1000000007; m := -n;",
      "  output(n / 3); output(m / 3); output(n / -3); output(n / 10); output(m / 7);",
      "  output(n / 1); output(n / -1); output(n / 1024); output(m / 1024);",
      "  min := -9223372036854775807 - 1; big := 9223372036854775807;",
      "  output(min / 3); output(big / 3); output(min / -1); output(min / 2);",
      "  output(big / 4611686018427387904); output(min / (-9223372036854775807 - 1));",
      "  output(big / (-9223372036854775807 - 1)); d := -1; output(min / d)", "end"},
     "333333335\n-333333335\n-333333335\n100000000\n-142857143\n1000000007\n-1000000007\n"
     "976562\n-976562\n-3074457345618258602\n3074457345618258602\n-9223372036854775808\n"
     "-4611686018427387904\n1\n1\n0\n-9223372036854775808\n"},
    {"CaseInsensitiveAndComments",
     {"BEGIN { сумма квадратов", "  на двух строках }", "  X := 3; Output(x * X) {конец}",
      "  ; WHILE x > 0 Do x := X - 1 oD; output(x)", "End"},
     "9\n0\n"},
    {"WordsOfOtherLanguagesAsNames",
     {"begin for := 3; done := for; next := done + 1; int := next;",
      "  while loop < int do loop := loop + 1 od; output(loop)", "end"},
     "4\n"},
    {"EmptyStatements",
     {"begin ; ; x := 1;; while x < 3 do x := x + 1; od;",
      "  if x = 3 then ; output(x); else ; fi; if x = 0 then else output(4) fi; end"},
     "3\n4\n"},
    {"ManyVariablesInMemory",
     {"begin a := 1; b := 2; c := 3; d := 4; e := 5; f := 6; g := 7; h := 8;",
      "  k := 9; l := 10; m := 11; n := 12; o := 13;",
      "  output(a + b + c + d + e + f + g + h + k + l + m + n + o);",
      "  o := o + 1; o := o - a; o := o * b; o := a; output(o); o := n; output(o);",
      "  while l < n do l := l + a od; output(l);", "  if m < n then output(m / k) fi;",
      "  if n > m then output(n * m) fi", "end"},
     "91\n1\n12\n12\n1\n132\n"},
    {"ColdVariablesInMemory",
     {"begin", "  while a < 1 do a := a + 1;",
      "    while b < 1 do b := b + 1; c := c + 1; d := d + 1; e := e + 1;",
      "      f := f + 1; g := g + 1; h := h + 1; k := k + 1 od od;",
      "  x := 5; x := x + 1; x := x - 2; x := x * 3; x := 2 * x; x := 1 + x;",
      "  output(x); y := x; y := y + x; output(y); y := y - x; output(y + y);",
      "  if x < y + 1 then output(1) fi; if y > x - 1 then output(2) fi;",
      "  if x = 25 then output(3) fi; if 25 = x then output(4) fi;",
      "  z := y / x; output(z); z := -y / -x; output(z * b); output(y / z / x)", "end"},
     "25\n50\n50\n1\n2\n3\n4\n1\n1\n1\n"},
    {"DeepExpressions",
     {"begin a := 1; b := 2; c := 3; d := 4;",
      "  output(((a + b) * (c + d)) - ((a - b) * (c - d)) + ((a * b) - (c * d)));",
      "  output((a + (b + (c + (d + (a + (b + (c + d))))))) * (a - (b - (c - d))));",
      "  output(1000 / (a + (b * (c - (d / (a + (b + c)))))));",
      "  output((((((a - b * c) - b * c) - b * c) - b * c) - b * c) - b * c);",
      "  output(((((d * 1000 / (a + b)) / (a + a)) / (b - a)) / (c - a)) / (a + a));",
      "  if (a + b) * (c + d) = ((d + c) * (b + a)) then output(1) fi", "end"},
     "10\n-40\n142\n-35\n166\n1\n"},
};

// Keeps no state of its own; the test body makes a fresh Workdir for each case, so the cases may
// run in any order or alone.
class Programs : public testing::TestWithParam<ProgramCase> {};

// The signal is checked apart from the status, so a crash is told from an ordinary non-zero exit.
// Standard error must be empty too: a right answer with a stray message still fails.
TEST_P(Programs, PrintExactlyTheirOutput) {
    Workdir dir;
    RunResult run = CompileAndRun(dir, GetParam().rows);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, GetParam().output);
    EXPECT_EQ(run.err, "");
}

// Without this function the cases would be numbered, and a filter written for one of them would
// shift when a row is put into the table. The library rejects duplicate names and names with
// blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(Tools, Programs, testing::ValuesIn(ProgramCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A program that must stop at a division by zero. Anything printed before that point must still
// reach standard output, although the program ends with an error.
struct DivZeroCase {
    const char* name;
    std::vector<std::string> rows;
    std::string output; // what is printed before the division
    int row;            // of the division, as the message names it
};

void PrintTo(const DivZeroCase& c, std::ostream* os) { *os << c.name; }

// Builds a program whose last statement stands on row 108. Rows count from 1, so the 107 rows made
// here fill 1 to 107 and the pushed one is the next. All but the first are empty, which checks
// that empty rows are counted, and the row number has three digits with a zero among them.
std::vector<std::string> AtRow108(const std::string& last) {
    std::vector<std::string> rows(107, "");
    // Sets a to 1 and prints it, so the last row can divide by a - 1 and the case has one line of
    // output before the message.
    rows[0] = "begin a := 1; output(a);";
    rows.push_back(last);
    return rows;
}

// The row named is the division's own, wherever the code computes it: a
// constant divisor, a loop's condition tested at the bottom, a statement
// spread over rows, a quotient kept for the statements that follow.
const DivZeroCase DivZero[] = {
    {"ByConstant", {"begin output(1); x := 5 / 0; output(2) end"}, "1\n", 1},
    {"ByVariable", {"begin", "  y := 0;", "  output(3);", "  output(7 / y)", "end"}, "3\n", 4},
    {"ZeroByZero", {"begin output(0 / 0) end"}, "", 1},
    {"InCondition", {"begin x := 1;", "  while x / (x - 1) > 0 do", "  output(x) od end"}, "", 2},
    {"InsideLoop",
     {"begin i := 3;", "  while i >= 0 do", "    output(6 / i);", "    i := i - 1", "  od", "end"},
     "2\n3\n6\n",
     3},
    {"DeepInExpression",
     {"begin a := 1;", "  output(a + (a * (a -", "    (a / (a - a)))))", "end"},
     "",
     3},
    {"KeptForTheNextStatement",
     {"begin b := 0;", "  x := 7 / b + 1;", "  y := 7 / b + 2", "end"},
     "",
     2},
    {"AtRow108", AtRow108("output(a / (a - 1)) end"), "1\n", 108},
};

class DivisionByZero : public testing::TestWithParam<DivZeroCase> {};

// In InsideLoop i runs 3, 2, 1 and prints 2, 3, 6; then i = 0 divides by zero on row 3. In
// KeptForTheNextStatement 7 / b stands on rows 2 and 3, and the message must name row 2, where it
// is needed first.
TEST_P(DivisionByZero, StopsWithMessageNamingTheRowAndStatusOne) {
    Workdir dir;
    RunResult run = CompileAndRun(dir, GetParam().rows);
    // The program has to find the zero divisor itself and exit; being killed by the processor's
    // divide fault would show up here as a signal.
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, GetParam().output);
    // The text is compared byte for byte, with its newline, and must come on standard error; the
    // check above allows nothing of it on standard output.
    EXPECT_EQ(run.err, "Деление на ноль (строка " + std::to_string(GetParam().row) + ")\n");
}

INSTANTIATE_TEST_SUITE_P(Tools, DivisionByZero, testing::ValuesIn(DivZero),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Parts shared by statements that follow one another ----

// A statement v := P + v (or v + P, P * v, ...) whose P does not read v,
// then one that uses P twice, once inside v + P again: the part computed in
// the first is asked for more often than the run of statements was counted
// to ask for it. In a loop that changes the values, so that no variable is
// a constant the compiler could put in its place.
const std::vector<std::string> SharedPartPrograms[] = {
    {"begin while k < 3 do i := i + 2; s := s + 5;", "  s := s + i * i;",
     "  output(s + i * i + i * i);", "  k := k + 1 od end"},
    {"begin while k < 3 do a := a + 7; s := s - 3;", "  s := -a + s; t := -a + s - -a;",
     "  output(s); output(t); k := k + 1 od end"},
    {"begin while k < 3 do a := a + 7; b := b - 2; x := x + 5;",
     "  x := x + (a - b); y := x + (a - b) + (a - b);",
     "  output(x); output(y); k := k + 1 od end"},
    {"begin while k < 3 do a := a + 100; s := s - 1;", "  s := a/7 + s; t := a/7 + s - a/7;",
     "  output(s); output(t); k := k + 1 od end"},
    {"begin while k < 3 do a := a + 3; s := s + 2;", "  s := s * -a; t := s * -a - -a;",
     "  output(s); output(t); k := k + 1 od end"},
    {"begin while k < 3 do i := i + 4; s := s - 1;", "  s := i*i + s; t := i*i + (i*i + s);",
     "  output(s); output(t); k := k + 1 od end"},
};

// The expected text is not written out but comes from Evaluate, which works from the rows and not
// from the executable. The first program shows the arithmetic: i and s are 2 and 5, s becomes 5 +
// 4 = 9 and 9 + 4 + 4 = 17 is printed; the next two rounds print 62 and 143.
TEST(SharedParts, AcrossStatementsPrintWhatTheEvaluatorSays) {
    Workdir dir;
    for (const std::vector<std::string>& rows : SharedPartPrograms) {
        // The programs have no names, so the joined source goes into each failure message to tell
        // which one failed.
        std::string text;
        for (const std::string& row : rows) text += row + "\n";
        // The Workdir is shared by the whole loop, so each compile has to replace the executable
        // left by the one before.
        RunResult run = CompileAndRun(dir, rows);
        EXPECT_EQ(run.status, 0) << text;
        EXPECT_EQ(run.out, Evaluate(ReadProgram(rows)).out) << text;
    }
}

// ---- The deepest programs the 500 tokens allow ----

std::string Repeated(const std::string& text, int times) {
    // A count of zero or less gives the empty string.
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Words laid out into rows of at most 78 columns.
std::vector<std::string> Rows(const std::string& text) {
    // Starting with one empty row keeps rows.back() valid from the first word on, and makes an
    // empty text come out as a single empty row.
    std::vector<std::string> rows(1);
    std::istringstream words(text);
    for (std::string w; words >> w;) {
        // The 1 is the blank before the word. A row of 75 columns still takes a two-letter word,
        // 75 + 1 + 2 = 78, while a three-letter one opens a new row. Words are never split, so the
        // texts passed in need blanks at least every 78 columns.
        if (rows.back().size() + 1 + w.size() > 78) rows.emplace_back();
        if (!rows.back().empty()) rows.back() += ' ';
        rows.back() += w;
    }
    return rows;
}

// The compiler's passes recurse as deep as a program nests; its passes run
// on a stack of their own, so the deepest nesting of each kind compiles on
// the smallest stack a program can start with. A dynamically linked
// sanitizer's runtime needs more than 16 KiB to start at all.
TEST(Depth, TheDeepestProgramsCompileOnASmallStack) {
    // The repeat counts bring each text close to 500 tokens. The first has 245 pairs of
    // parentheses and 10 tokens around them, 500 in all; the last has 48 times 10 and 10 more,
    // 490. A change to the fixed part of a text means counting its repeats again.
    const std::string Deepest[] = {
        "begin a := 3; output(" + Repeated("( ", 245) + "a" + Repeated(" )", 245) + ") end",
        "begin a := 3; output(" + Repeated("- ", 490) + "a) end",
        "begin a := 3; output(" + Repeated("- ( ", 162) + "a" + Repeated(" )", 162) + ") end",
        "begin a := 3; output(" + Repeated("a - ( ", 121) + "a" + Repeated(" )", 121) + ") end",
        "begin a := 3; x := a" + Repeated(" + a", 242) + "; output(x) end",
        "begin " + Repeated("while k < 1 do ", 81) + "k := 1" + Repeated(" od", 81) +
            "; output(k) end",
        "begin " + Repeated("if k < 1 then ", 81) + "k := 1" + Repeated(" fi", 81) +
            "; output(k) end",
        "begin " + Repeated("if k > 1 then k := 1 else ", 48) + "k := 2" + Repeated(" fi", 48) +
            "; output(k) end",
    };
    std::vector<long> stacks = {32 * 1024, 64 * 1024};
    if (!TOOLS_SANITIZED) stacks.push_back(16 * 1024);
    for (const std::string& text : Deepest) {
        std::vector<std::string> rows = Rows(text);
        // The upper bound keeps the text within what the tools accept; the lower one fails the
        // test if an edit makes a program too shallow to be worth compiling here.
        ASSERT_LE(TokenCount(rows), 500) << text;
        ASSERT_GE(TokenCount(rows), 490) << text;
        for (long stack : stacks) {
            // A new directory for each stack size, so an executable left by an earlier size cannot
            // stand in for one that was not written.
            Workdir dir;
            // The steps before the compiler are run without the limit; only compiler.exe below
            // gets the small stack.
            ASSERT_TRUE(dir.Scanned(rows));
            // The compiler takes the name of the executable it writes from this file, so it must
            // be there before the tool starts.
            dir.Write("FileName.tmp", "Zero.com");
            RunOptions small;
            small.stack_limit = stack;
            RunResult compiled = dir.Tool("compiler.exe", {"  "}, small);
            // Running out of stack ends the process with a signal, so this line names that
            // failure, with the stack size, before the status check stops the test.
            EXPECT_EQ(compiled.signal, 0) << stack << ": " << text;
            ASSERT_EQ(compiled.status, 0) << stack << ": " << compiled.out << text;
            // The executable runs with the ordinary stack; what is checked here is that deep
            // nesting was also translated correctly.
            EXPECT_EQ(dir.Run(dir.Path("Zero.com")).out, Evaluate(ReadProgram(rows)).out) << text;
        }
    }
}

// ---- Arithmetic by the constants that get special code ----

int64_t Wrap(uint64_t v) { return static_cast<int64_t>(v); }
// The divisor must not be zero. INT64_MIN / -1 does not fit in int64_t and is undefined in C++, so
// division by -1 is done as an unsigned negation, which gives INT64_MIN back. Other quotients
// truncate toward zero in C++ just as in the language under test.
int64_t Quotient(int64_t a, int64_t b) {
    return b == -1 ? Wrap(0 - static_cast<uint64_t>(a)) : a / b;
}
// Signed overflow is undefined in C++, so the product is taken unsigned; its low 64 bits are the
// same either way.
int64_t Product(int64_t a, int64_t b) {
    return Wrap(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
// Unsigned for the same reason as Product: INT64_MIN less 1 has to come out as INT64_MAX.
int64_t Difference(int64_t a, int64_t b) {
    return Wrap(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// The literal of a value, INT64_MIN included.
std::string Literal(int64_t v) {
    // Without its minus the number would be 9223372036854775808, one more than INT64_MAX, so it is
    // written as a subtraction. The parentheses matter: x / -9223372036854775807 - 1 would divide
    // first and subtract 1 afterwards.
    if (v == INT64_MIN) return "(-9223372036854775807 - 1)";
    return v < 0 ? '(' + std::to_string(v) + ')' : std::to_string(v);
}

// For each constant c, the program runs x over ±2^k, ±2^k ± 1 for every k
// (INT64_MIN and INT64_MAX among them) and prints x / c, x's remainder by c,
// x * c and c * x, the same in x's own register, and by a variable holding c.
TEST(Arithmetic, ByEveryConstantWithSpecialCodeOverTheEdgeValues) {
    // The list must not contain 0, because every program divides by its constant. The shifts from
    // 31 up need the LL, as an int has no room for them.
    const int64_t Constants[] = {1,          -1,        2,
                                 -2,         3,         -3,
                                 4,          -4,        5,
                                 6,          7,         8,
                                 9,          -9,        10,
                                 -10,        12,        18,
                                 40,         72,        1024,
                                 1 << 30,    1LL << 31, 1LL << 32,
                                 3LL << 33,  1LL << 62, -(1LL << 62),
                                 INT64_MIN,  INT64_MAX, INT64_MIN + 1,
                                 1000000007, 3037000500};
    for (int64_t c : Constants) {
        std::string k = Literal(c);
        // For each power p the inner loop takes x through p, p - 1, p + 1, -p, -p - 1 and 1 - p,
        // and prints seven numbers for each. The expected text below is built in this very order,
        // so a change to the outputs or to the choice by j has to be made in both places.
        std::vector<std::string> rows = {
            "begin n := 0; p := 1; d := " + k + ";",
            "  while n < 64 do",
            "    j := 0;",
            "    while j < 6 do",
            "      x := p; if j = 1 then x := p - 1 fi; if j = 2 then x := p + 1 fi;",
            "      if j = 3 then x := -p fi; if j = 4 then x := -p - 1 fi;",
            "      if j = 5 then x := 1 - p fi;",
            "      output(x / " + k + ");",
            "      output(x - x / " + k + " * " + k + ");",
            "      output(x * " + k + ");",
            "      output(" + k + " * x - x);",
            "      y := x; y := y / " + k + ";",
            "      z := x; z := z * " + k + "; output(y + z);",
            "      output(x / d); output(x - x / d * d);",
            "      j := j + 1",
            "    od;",
            "    p := p * 2; n := n + 1",
            "  od",
            "end"};
        std::string expected;
        // Unsigned, so that doubling is defined all the way: in the last round p is 2^63, which as
        // a signed value is INT64_MIN, and p - 1 is INT64_MAX.
        uint64_t p = 1;
        for (int n = 0; n < 64; ++n, p *= 2) {
            // The same six values as j = 0 to 5 picks in the program, in the same order. For p = 1
            // they are 1, 0, 2, -1, -2 and 0.
            for (uint64_t u : {p, p - 1, p + 1, 0 - p, 0 - p - 1, 1 - p}) {
                int64_t x = Wrap(u);
                int64_t q = Quotient(x, c);
                // With c = 3 and x = 4 the seven lines are 1, 1, 12, 8, 13, 1, 1: quotient,
                // remainder, product, product less x, quotient plus product, and then the quotient
                // and remainder again for the divisor held in d.
                for (int64_t v :
                     {q, Difference(x, Product(q, c)), Product(x, c), Difference(Product(c, x), x),
                      Wrap(static_cast<uint64_t>(q) + static_cast<uint64_t>(Product(x, c))), q,
                      Difference(x, Product(q, c))})
                    expected += std::to_string(v) + "\n";
            }
        }
        Workdir dir;
        RunResult run = CompileAndRun(dir, rows);
        EXPECT_EQ(run.status, 0) << c;
        // Compared inside EXPECT_TRUE because each text has 64 * 6 * 7 = 2688 lines, which
        // EXPECT_EQ would put into the failure message.
        EXPECT_TRUE(run.out == expected) << "by " << c;
    }
}

// The examples that `make run` puts beside the editor, in the file format
// the editor reads.
TEST(Examples, CompileAndPrintWhatTheirCommentsPromise) {
    // An example's file name and the full text its program prints.
    struct Example {
        const char* file;
        std::string output;
    } examples[] = {
        {"Summa.tnk", "5050\n"},
        {"Factor.tnk", "1\n2\n6\n24\n120\n720\n5040\n40320\n362880\n3628800\n39916800\n"
                       "479001600\n6227020800\n87178291200\n1307674368000\n20922789888000\n"
                       "355687428096000\n6402373705728000\n121645100408832000\n"
                       "2432902008176640000\n"},
        {"Primes.tnk", "2\n3\n5\n7\n11\n13\n17\n19\n23\n29\n31\n37\n41\n43\n47\n53\n59\n"
                       "61\n67\n71\n73\n79\n83\n89\n97\n"},
        {"Fibo.tnk", "0\n1\n1\n2\n3\n5\n8\n13\n21\n34\n55\n89\n144\n233\n377\n610\n987\n"
                     "1597\n2584\n4181\n6765\n10946\n17711\n28657\n46368\n75025\n121393\n"
                     "196418\n317811\n514229\n"},
        {"Nod.tnk", "21\n-3\n-3\n1\n"},
    };
    for (const Example& e : examples) {
        Workdir dir;
        // Opened as binary so that the bytes counted and copied below are exactly those of the
        // file.
        std::ifstream in(std::string(EXAMPLES_DIR) + "/" + e.file, std::ios::binary);
        ASSERT_TRUE(in) << e.file;
        std::stringstream text;
        text << in.rdbuf();
        // A file saved by an ordinary text editor, with line ends in place of padding, would most
        // likely fail here with a clear reason instead of confusing the tools later.
        ASSERT_EQ(text.str().size() % 80, 0u) << e.file << " is not in 80-byte records";
        // The file goes in unchanged as the program text, and Compile is then called without rows
        // so that it works on this file.
        dir.Write("ProgText.tmp", text.str());
        CompileResult c = dir.Compile();
        // An ASSERT leaves the whole test, so the examples after a failing one are not tried.
        ASSERT_EQ(c.failed, "") << e.file << ": " << c.result.out;
        EXPECT_EQ(dir.Run(dir.Path("Zero.com")).out, e.output) << e.file;
    }
}

// Goes through the compiler step by step instead of calling Compile, because the umask has to
// apply to compiler.exe and the output name is its own.
TEST(Executable, IsStaticElfWithMode0755WhateverTheUmask) {
    Workdir dir;
    ASSERT_TRUE(dir.Scanned({"begin output(1) end"}));
    dir.Write("FileName.tmp", "Prog.com");
    RunOptions umask077;
    // Under this umask a file created with mode 0755 would end up as 0700, so the mode expected
    // below can only come from setting it explicitly.
    umask077.umask = 077;
    umask077.argv0 = "Prog.com";
    RunResult r = dir.Tool("compiler.exe", {"  "}, umask077);
    ASSERT_EQ(r.status, 0) << r.out;
    struct stat st {};
    ASSERT_EQ(stat(dir.Path("Prog.com").c_str(), &st), 0);
    // The mask 07777 takes in the set-user-ID, set-group-ID and sticky bits as well, so these must
    // be clear.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    std::string image = dir.Read("Prog.com");
    // 64 bytes is the size of a 64-bit ELF header; a shorter image could not be a whole
    // executable.
    ASSERT_GE(image.size(), 64u);
    // The literal is in two pieces because E is a hexadecimal digit: written as one, the escape
    // would run on and take the E of ELF into it.
    EXPECT_EQ(image.substr(0, 4), "\x7f"
                                  "ELF");
    EXPECT_EQ(image.find("PT_INTERP"), std::string::npos);
    EXPECT_EQ(image.find("ld-linux"), std::string::npos); // no interpreter, no C library
    EXPECT_EQ(dir.Run(dir.Path("Prog.com")).out, "1\n");
}

// Both compiles use one directory and the same output name, so the second must succeed with the
// first executable in place, and the run must print 22 and nothing of the old program.
TEST(Executable, RecompilingReplacesTheOldOne) {
    Workdir dir;
    ASSERT_EQ(dir.Compile({"begin output(1) end"}).failed, "");
    ASSERT_EQ(dir.Compile({"begin output(22) end"}).failed, "");
    EXPECT_EQ(dir.Run(dir.Path("Zero.com")).out, "22\n");
}

} // namespace
} // namespace tooltest
