// The optimisations of the usual code, each over its own edge cases: every
// program prints the same in the usual and in the plain code (-O0), and a
// division by zero stops both at the same output with the same row.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "workdir.h"

namespace tooltest {
namespace {

struct EdgeCase {
    const char* name;
    std::vector<std::string> rows;
    std::string output;
    int div_row = 0; // the row a division by zero names, 0 when none stops it
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

void ExpectBothForms(const EdgeCase& c) {
    Workdir dir;
    for (const char* option : {"  ", "-O0"}) {
        SCOPED_TRACE(std::string(c.name) + " " + option);
        ASSERT_TRUE(dir.Scanned(c.rows));
        dir.Write("FileName.tmp", "Zero.com");
        RunResult compiled = dir.Tool("compiler.exe", {option});
        ASSERT_EQ(compiled.status, 0) << compiled.out;
        RunResult run = dir.Run(dir.Path("Zero.com"));
        EXPECT_EQ(run.out, c.output);
        EXPECT_EQ(run.status, c.div_row ? 1 : 0);
        EXPECT_EQ(run.err,
                  c.div_row ? "Деление на ноль (строка " + std::to_string(c.div_row) + ")\n" : "");
    }
}

std::string Name(const testing::TestParamInfo<EdgeCase>& info) { return info.param.name; }

// ---- The remainder that the division leaves, and the 32-bit division ----

// x - x / y * y with y not a number is one division, whose remainder is
// taken; values that both fit in 32 bits and are not negative are divided
// by the 32-bit division, all others by the 64-bit one.
const EdgeCase RemainderCases[] = {
    {"AroundTwoToThe32",
     {"begin a := 4294967295; b := 4294967296; c := 7; d := 65536;",
      "  output(a / c); output(a - a / c * c); output(b / c); output(b - b / c * c);",
      "  output(c / a); output(c - c / a * a); output(b / a); output(b - b / a * a);",
      "  output(a / b); output(a - b * (a / b));", "  output(b / d); output(a - a / d * d) end"},
     "613566756\n3\n613566756\n4\n0\n7\n1\n1\n0\n4294967295\n65536\n65535\n"},
    {"Negatives",
     {"begin a := -7; b := 2; c := -2;",
      "  output(a / b); output(a - a / b * b); output(7 / c); output(7 - 7 / c * c);",
      "  output(a / c); output(a - a / c * c) end"},
     "-3\n-1\n-3\n1\n3\n-1\n"},
    {"ByMinusOne",
     {"begin m := -9223372036854775807 - 1; d := -1; e := 5;",
      "  output(m / d); output(m - m / d * d);",
      "  output(e - e / d * d); output(d - d / d * d) end"},
     "-9223372036854775808\n0\n0\n0\n"},
    {"ByMinIntAndMaxInt",
     {"begin m := -9223372036854775807 - 1; x := 9223372036854775807;",
      "  output(x / m); output(x - x / m * m);", "  output(m / x); output(m - m / x * x) end"},
     "0\n9223372036854775807\n-1\n-1\n"},
    {"ExpressionsOnBothSides",
     {"begin a := 1000; b := 7; c := 3;", "  output((a + c) - (a + c) / (b * c) * (b * c));",
      "  output(a * c - a * c / (b - c) * (b - c));", "  output((a - (a / (b + 1) * (b + 1))) -",
      "    (a - (a / (b + 1) * (b + 1))) / c * c) end"},
     "16\n0\n0\n"},
    {"GcdLoop",
     {"begin x := 1071; y := 462;", "  while y <> 0 do r := x - x / y * y; x := y; y := r od;",
      "  output(x) end"},
     "21\n"},
    {"DivisorInMemory",
     {"begin a := 1; b := 2; c := 3; d := 4; e := 5; f := 6; g := 7; h := 8; k := 9;",
      "  l := 10; m := 11; n := 12; o := 13; p := 100;",
      "  while a < 3 do a := a + 1; b := b + 1; c := c + 1; d := d + 1; e := e + 1;",
      "    f := f + 1; g := g + 1; h := h + 1; k := k + 1; l := l + 1; m := m + 1;",
      "    n := n + 1 od;", "  output(p - p / o * o); output(p / o); output(o - o / p * p) end"},
     "9\n7\n13\n"},
    // The dividend in memory, the divisor to be computed, and no register
    // left beside the one it is computed into.
    {"DivisorComputedWithNoRegisterLeft",
     {"begin a := 1; b := 2; c := 3; d := 4; e := 5; f := 6; g := 7; h := 8; k := 9;",
      "  l := 10; m := 11; n := 12; o := 13; p := 100;",
      "  while a < 3 do a := a + 1; b := b + 1; c := c + 1; d := d + 1; e := e + 1;",
      "    f := f + 1; g := g + 1; h := h + 1; k := k + 1; l := l + 1; m := m + 1;",
      "    n := n + 1; o := o + 1; p := p + 1 od;", "  output(p - p / (o + 1) * (o + 1)) end"},
     "6\n"},
    {"DividendInPlaceNoRegisterLeft",
     {"begin n := 3; n := n + 0; h := 2; h := h + 0; i := 0;", "  while i < 2 do",
      "    d := d + (-65536 - -65536 / (n * (n * h - n)) * (n * (n * h - n)));",
      "    a := a + 1; b := b + 1; c := c + 1; e := e + 1; f := f + 1; g := g + 1;",
      "    k := k + 1; m := m + 1; p := p + 1; q := q + 1; r := r + 1; i := i + 1 od;",
      "  output(d); output(a + b + c + e + f + g + k + m + p + q + r) end"},
     "-14\n22\n"},
    {"ZeroNamesTheRowOfTheDivision",
     {"begin x := 5; y := 0; output(1);", "  r := x -", "    x / y * y;", "  output(2) end"},
     "1\n",
     3},
    {"ZeroInsideALoop",
     {"begin i := 3;", "  while i >= 0 do output(10 - 10 / i * i); i := i - 1 od end"},
     "1\n0\n0\n",
     2},
};

class Remainders : public testing::TestWithParam<EdgeCase> {};
TEST_P(Remainders, MatchThePlainCode) { ExpectBothForms(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Optimise, Remainders, testing::ValuesIn(RemainderCases), Name);

// ---- Sums in v's own register ----

// v + x * 7 is one lea and a subtraction, the numbers of a sum go onto v
// first: over the values at both ends.
const EdgeCase SumCases[] = {
    {"SumsOfSevenTimes",
     {"begin s := 0; j := 0;", "  while j < 4 do x := 9223372036854775807;",
      "    if j = 1 then x := -9223372036854775807 - 1 fi; if j = 2 then x := -1 fi;",
      "    if j = 3 then x := 3 fi; y := 5; y := y + x * 7; s := s + x * 7 + 1;",
      "    output(5 + x * 7); output(s); j := j + 1 od end"},
     "9223372036854775806\n9223372036854775802\n-9223372036854775803\n-5\n-2\n-11\n26\n11\n"},
};

class Sums : public testing::TestWithParam<EdgeCase> {};
TEST_P(Sums, MatchThePlainCode) { ExpectBothForms(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Optimise, Sums, testing::ValuesIn(SumCases), Name);

// ---- Variables set once ----

// A variable that one statement of the top level assigns, and no other, is
// 0 before it and its value after it; any other assignment keeps it a
// variable.
const EdgeCase SetOnceCases[] = {
    {"ReadBeforeAndAfter", {"begin output(m); m := 5; output(m * 2) end"}, "0\n10\n"},
    {"ReadInItsOwnExpression", {"begin m := m + 3; output(m) end"}, "3\n"},
    {"FromOthersSetOnce",
     {"begin a := 3; b := a * a; c := b - a; output(c);", "  m := -9223372036854775807 - 1;",
      "  n := m / -1; k := n * 2; output(n); output(k) end"},
     "6\n-9223372036854775808\n0\n"},
    {"AssignedAgainInALoop",
     {"begin m := 5; i := 0;", "  while i < 2 do output(m); m := m + 1; i := i + 1 od end"},
     "5\n6\n"},
    {"OnlyAssignmentInsideALoop",
     {"begin i := 0;", "  while i < 3 do output(m); m := 7; i := i + 1 od end"},
     "0\n7\n7\n"},
    {"OnlyAssignmentInsideAnIf",
     {"begin i := 0;", "  while i < 2 do if i = 1 then m := 4 fi; output(m); i := i + 1 od end"},
     "0\n4\n"},
    {"NotANumber",
     {"begin i := 0;", "  while i < 2 do i := i + 1 od;", "  m := i * 10; output(m + 1) end"},
     "21\n"},
    {"DividesByZeroAtItsRow", {"begin d := 0;", "  output(1);", "  output(5 / d) end"}, "1\n", 3},
    {"ZeroDividedWhereTheLoopRuns",
     {"begin d := 0; i := 0;", "  while i < 2 do", "    output(i);",
      "    if i = 1 then output(7 - 7 / d * d) fi;", "    i := i + 1 od end"},
     "0\n1\n",
     4},
};

class SetOnce : public testing::TestWithParam<EdgeCase> {};
TEST_P(SetOnce, MatchThePlainCode) { ExpectBothForms(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Optimise, SetOnce, testing::ValuesIn(SetOnceCases), Name);

// ---- Value ranges ----

// Divisions and remainders of values known never to be negative are shifts
// and masks, and a divisor known to be neither 0 nor -1 is not tested; the
// values next to them that are negative, or wrap, or may be 0, are not.
const EdgeCase RangeCases[] = {
    {"HalvingWhilePositive",
     {"begin q := 1000;", "  while q > 0 do output(q - q / 8 * 8); output(q / 3); q := q / 8 od",
      "end"},
     "0\n333\n5\n41\n7\n5\n1\n0\n"},
    {"HalvingWhileNegative",
     {"begin q := -1000;", "  while q < 0 do output(q / 8); output(q - q / 8 * 8); q := q / 8 od",
      "end"},
     "-125\n0\n-15\n-5\n-1\n-7\n0\n-1\n"},
    {"CounterThatWraps",
     {"begin i := 9223372036854775806; c := 0;",
      "  while c < 3 do output(i / 3); output(i - i / 4 * 4);",
      "    i := i + 1; c := c + 1 od end"},
     "3074457345618258602\n2\n3074457345618258602\n3\n-3074457345618258602\n0\n"},
    {"BothSidesOfACondition",
     {"begin x := 0 - 7; i := 0;", "  while i < 2 do",
      "    if x > -1 then output(x / 2) else output(x / 2 - 100) fi;",
      "    x := 7; i := i + 1 od end"},
     "-103\n3\n"},
    {"DivisorNeverZero",
     {"begin i := 1;",
      "  while i <= 3 do output(100 / i); output(100 - 100 / i * i); i := i + 1 od", "end"},
     "100\n0\n50\n0\n33\n1\n"},
    {"AroundTwoToThe32",
     {"begin i := 1;", "  while i <= 3 do output(4294967295 / i); output(4294967296 / i);",
      "    output(8589934592 - 8589934592 / (i + 4294967295) * (i + 4294967295));",
      "    i := i + 1 od end"},
     "4294967295\n4294967296\n0\n2147483647\n2147483648\n4294967295\n"
     "1431655765\n1431655765\n4294967294\n"},
    {"DivisorMinusOne",
     {"begin m := -9223372036854775807 - 1; i := -1;",
      "  while i <= 1 do output(m / i); output(m - m / i * i); i := i + 2 od end"},
     "-9223372036854775808\n0\n-9223372036854775808\n0\n"},
    {"BoundChangedInTheBody",
     {"begin n := 5; i := 0;", "  while i < n do output(i / 2); n := n - 1; i := i + 1 od end"},
     "0\n0\n1\n"},
    {"LoopThatNeverRuns",
     {"begin i := 10;", "  while i < 5 do i := i - 100 od;", "  output(i / 2) end"},
     "5\n"},
    {"RemainderByAlwaysZero",
     {"begin i := 0;", "  while i < 3 do k := 0;",
      "    if i > 5 then output(1 / (9 - 9 / k * k)) fi;", "    i := i + 1 od;",
      "  output(2 / (9 - 9 / k * k)) end"},
     "",
     5},
    {"RemainderByZeroDivides",
     {"begin d := 5; i := 0;", "  while i < 1 do c := 7 / (d - d / c * c); i := i + 1 od", "end"},
     "",
     2},
    {"BelowTwoToThe31ByConstants",
     {"begin i := 2147483640;", "  while i < 2147483648 do",
      "    output(i / 7); output(i - i / 10 * 10); output(i / -3);",
      "    output(i / 2147483647); output(i / 3000000000); i := i + 1 od end"},
     "306783377\n0\n-715827880\n0\n0\n306783377\n1\n-715827880\n0\n0\n306783377\n2\n"
     "-715827880\n0\n0\n306783377\n3\n-715827881\n0\n0\n306783377\n4\n-715827881\n0\n0\n"
     "306783377\n5\n-715827881\n0\n0\n306783378\n6\n-715827882\n0\n0\n306783378\n7\n"
     "-715827882\n1\n0\n"},
    {"JustPastTwoToThe31ByConstants",
     {"begin i := 2147483646;", "  while i < 2147483650 do",
      "    output(i / 7); output(i - i / 10 * 10); output(i / 1000003);", "    i := i + 1 od end"},
     "306783378\n6\n2147\n306783378\n7\n2147\n306783378\n8\n2147\n306783378\n9\n2147\n"},
    {"RemainderKeepsASumSmall",
     {"begin m := 1000003; t := 1; i := 0;",
      "  while i < 300 do t := t * 7 + i; t := t - t / m * m; i := i + 1 od;",
      "  output(t); output(t / 3) end"},
     "994813\n331604\n"},
    {"DivisorThatReachesZero",
     {"begin i := 3;", "  while i >= 0 do output(12 / i); output(12 - 12 / i * i); i := i - 1 od",
      "end"},
     "4\n0\n6\n0\n12\n0\n",
     2},
};

class Ranges : public testing::TestWithParam<EdgeCase> {};
TEST_P(Ranges, MatchThePlainCode) { ExpectBothForms(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Optimise, Ranges, testing::ValuesIn(RangeCases), Name);

// ---- Conditions known from the ranges ----

// A condition the ranges decide loses the branch not taken, and a loop
// whose condition is false where it starts is gone; a condition that may
// divide by zero, or that one round decides and another not, stays.
const EdgeCase KnownConditionCases[] = {
    {"ThenNeverTaken",
     {"begin k := 0; m := 7;", "  if k > 0 then m := 4 fi; output(m) end"},
     "7\n"},
    {"ElseAlwaysTaken",
     {"begin k := 0; m := 7;", "  if k > 0 then m := 4 else m := m + 1 fi; output(m) end"},
     "8\n"},
    {"DivisionByZeroInTheBranchNotTaken",
     {"begin d := 0; i := 0;", "  while i < 3 do if i < 5 then output(i) else output(100 / d) fi;",
      "    i := i + 1 od end"},
     "0\n1\n2\n"},
    {"ConditionThatDividesByZero",
     {"begin d := 0; output(1);", "  if 5 / d > 100 then output(2) fi;", "  output(3) end"},
     "1\n",
     2},
    {"LoopConditionThatDividesByZero",
     {"begin d := 0; i := 0; output(1);", "  while 5 / d > 100 do i := i + 1 od;",
      "  output(3) end"},
     "1\n",
     2},
    {"DecidedInTheFirstRoundOnly",
     {"begin i := 0;", "  while i < 3 do if i > 0 then output(i) fi; i := i + 1 od end"},
     "1\n2\n"},
    {"BranchNotTakenWouldMakeADivisorZero",
     {"begin k := 0; x := 5;", "  if k > 0 then x := 9 fi;", "  output(x / (x - 9)) end"},
     "-1\n"},
    {"EqualAndUnequalSingleValues",
     {"begin a := -9223372036854775807 - 1; b := a; a := a + 0;",
      "  if a = b then output(1) else output(2) fi;",
      "  if a <> -9223372036854775807 then output(3) fi;",
      "  if b >= a then output(4) fi; if b < a then output(5) fi end"},
     "1\n3\n4\n"},
    {"LoopNeverRuns",
     {"begin i := 10; m := 3;", "  while i < 5 do m := m + 1; i := i + 1 od;",
      "  output(m); output(i) end"},
     "3\n10\n"},
    {"LoopNeverRunsAndAssignsOnlyThere",
     {"begin i := 5; o := 0;", "  while o < 2 do", "    while i < 3 do m := 4; i := i + 1 od;",
      "    output(m); o := o + 1 od end"},
     "0\n0\n"},
    {"LoopThatRunsOnceThenNever",
     {"begin o := 0; j := 0;", "  while o < 3 do", "    while j < 2 do output(j); j := j + 1 od;",
      "    o := o + 1 od; output(j) end"},
     "0\n1\n2\n"},
};

class KnownConditions : public testing::TestWithParam<EdgeCase> {};
TEST_P(KnownConditions, MatchThePlainCode) { ExpectBothForms(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Optimise, KnownConditions, testing::ValuesIn(KnownConditionCases), Name);

// ---- Closed forms of counted loops ----

// An inner loop that counts by one between known numbers and only sums is
// replaced by its final values; the outer loop here runs once around it.
std::vector<std::string> InOuterLoop(std::vector<std::string> inner, const std::string& after) {
    std::vector<std::string> rows = {"begin o := 0; s := 0;", "  while o < 1 do"};
    for (std::string& r : inner) rows.push_back("    " + r);
    rows.back() += ";";
    rows.push_back("    o := o + 1 od;");
    rows.push_back("  " + after + " end");
    return rows;
}

const EdgeCase ClosedFormCases[] = {
    {"Upwards",
     InOuterLoop({"j := 1;", "while j <= 100 do s := s + j; j := j + 1 od"},
                 "output(s); output(j)"),
     "5050\n101\n"},
    {"NeverRuns",
     InOuterLoop({"j := 5;", "while j < 3 do s := s + j; j := j + 1 od"}, "output(s); output(j)"),
     "0\n5\n"},
    {"Downwards",
     InOuterLoop({"j := 10;", "while j > 0 do s := s + j * j; j := j - 1 od"},
                 "output(s); output(j)"),
     "385\n0\n"},
    {"DownwardsToANegativeBound",
     InOuterLoop({"j := 3;", "while -2 <= j do s := s - j; j := j + -1 od"},
                 "output(s); output(j)"),
     "-3\n-3\n"},
    {"ToTheLargestValueLessOne",
     InOuterLoop({"j := 9223372036854775804;",
                  "while j <= 9223372036854775806 do s := s + j; j := j + 1 od"},
                 "output(s); output(j)"),
     "9223372036854775799\n9223372036854775807\n"},
    {"FromTheSmallestValue",
     InOuterLoop({"j := -9223372036854775807 - 1;",
                  "while j < -9223372036854775807 + 2 do s := s + j; j := j + 1 od"},
                 "output(s); output(j)"),
     "-9223372036854775805\n-9223372036854775805\n"},
    {"ProductsThatWrap",
     InOuterLoop({"j := 0;", "while j < 5 do s := s + j * 3037000500 * 3037000500; j := j + 1 od"},
                 "output(s)"),
     "1454741920\n"},
    {"Quadratic",
     InOuterLoop({"j := 0;", "while j < 100 do s := s + j * j * 2 - j; j := j + 1 od"},
                 "output(s)"),
     "651750\n"},
    {"CubicStaysALoop",
     InOuterLoop({"j := 0;", "while j < 10 do s := s + j * j * j; j := j + 1 od"}, "output(s)"),
     "2025\n"},
    {"CounterReadAfterItsStep",
     InOuterLoop({"j := 0;", "while j < 4 do j := j + 1; s := s + j od"}, "output(s); output(j)"),
     "10\n4\n"},
    {"ValuesSetFromTheCounter",
     InOuterLoop({"j := 0; a := 7;",
                  "while j < 3 do d := j * 2; s := s + d * d + a; v := j; v := v * 10;",
                  "  j := j + 1 od"},
                 "output(s); output(d); output(v)"),
     "41\n4\n20\n"},
    {"BoundChangedInTheBody",
     InOuterLoop({"n := 5; j := 0;", "while j < n do n := n - 1; s := s + j; j := j + 1 od"},
                 "output(s); output(n)"),
     "3\n2\n"},
    {"SumReadInTheBody",
     InOuterLoop({"j := 0;", "while j < 3 do s := s + j; t := s; j := j + 1 od"}, "output(t)"),
     "3\n"},
    {"DivisionByZeroInTheBody",
     InOuterLoop({"j := 0;", "while j < 3 do", "  s := s + 10 / (j - 1);", "  output(s);",
                  "  j := j + 1 od"},
                 "output(s)"),
     "-10\n", 5},
    {"TermsOfZeroAndOne",
     InOuterLoop({"a := 7; j := 0;",
                  "while j < 1000 do s := s + j * a - j + 0 * j; t := t + 0 / 3 * j + 1;",
                  "  u := u - j * 0; v := j * 1 * a + a; j := j + 1 od"},
                 "output(s); output(t); output(u); output(v)"),
     "2997000\n1000\n0\n7000\n"},
    {"InvariantQuotients",
     InOuterLoop({"a := 100; j := 0;", "while j < 3 do s := s + a / 3 * j + a / -1; j := j + 1 od"},
                 "output(s)"),
     "-201\n"},
};

class ClosedForms : public testing::TestWithParam<EdgeCase> {};
TEST_P(ClosedForms, MatchThePlainCode) { ExpectBothForms(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Optimise, ClosedForms, testing::ValuesIn(ClosedFormCases), Name);

// The instructions the listing shows under the row that reads `row`.
std::vector<std::string> CodeOfRow(const std::string& listing, const std::string& row) {
    std::vector<std::string> code;
    std::istringstream in(listing.substr(listing.find("main:")));
    bool under = false;
    for (std::string line; std::getline(in, line);) {
        size_t bar = line.find(" | ");
        if (bar != std::string::npos && bar <= 5)
            under = line.substr(bar + 3) == row;
        else if (under && line.size() > 48)
            code.push_back(line.substr(48));
    }
    return code;
}

// Terms of a closed form that are 0 or 1 times something make no code: a
// counter from 0 adds nothing for its start, a factor 1 is no
// multiplication, and the values of the last round of one are the first's.
TEST(ClosedForms, TermsOfZeroAndOneAreLeftOut) {
    struct Case {
        std::vector<std::string> rows;
        const char* row; // the row of the closed form
        size_t most;     // instructions under it
        const char* output;
    } cases[] = {
        // s := s + o * 499500
        {{"begin o := 0;", "  while o < 5 do j := 0;", "    while j < 1000 do",
          "      s := s + j * o;", "      j := j + 1 od;", "    o := o + 1 od;", "  output(s) end"},
         "      s := s + j * o;",
         3,
         "4995000\n"},
        // v := o
        {{"begin o := 0;", "  while o < 5 do j := 0;", "    while j < 1 do",
          "      v := j * o + o;", "      j := j + 1 od;", "    o := o + 1 od;", "  output(v) end"},
         "      v := j * o + o;",
         1,
         "4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Workdir dir;
        ASSERT_TRUE(dir.Scanned(c.rows));
        dir.Write("FileName.tmp", "Zero.com");
        ASSERT_EQ(dir.Tool("compiler.exe", {"-S"}).status, 0);
        EXPECT_LE(CodeOfRow(dir.Read("Zero.lst"), c.row).size(), c.most) << dir.Read("Zero.lst");
        EXPECT_EQ(dir.Run(dir.Path("Zero.com")).out, c.output);
    }
}

// ---- Variables moved into registers for a loop ----

// Ten variables of a nested loop take ten of the twelve registers kept for
// variables, so all but two of the variables of the rows given live in
// memory; a loop of theirs whose body needs no scratch register has them in
// the scratch registers (three at most).
std::vector<std::string> Crowded(std::vector<std::string> rows) {
    std::vector<std::string> all = {
        "begin while y < 1 do while z < 1 do z := z + 1; a1 := a1 + 1; a2 := a2 + 1;",
        "  a3 := a3 + 1; a4 := a4 + 1; a5 := a5 + 1; a6 := a6 + 1; a7 := a7 + 1;",
        "  a8 := a8 + 1 od; y := y + 1 od;"};
    all.insert(all.end(), rows.begin(), rows.end());
    all.push_back("end");
    return all;
}

const EdgeCase PromotionCases[] = {
    {"ChainOfSums",
     Crowded({"  i := 0; a := 1; b := 2; c := 3;",
              "  while i < 4 do a := b + c; b := c - a; c := -c; d := a - d; i := i + 1 od;",
              "  output(a); output(b); output(c); output(d); output(i)"}),
     "-5\n2\n3\n-20\n4\n"},
    {"NeverRuns",
     Crowded({"  i := 5; a := 7;", "  while i < 3 do a := a + 1; i := i + 1 od;",
              "  output(a); output(i)"}),
     "7\n5\n"},
    {"NumbersOf32BitsAndMore",
     Crowded({"  i := 0;", "  while i < 2 do a := a + 2147483647; b := b - -2147483648;",
              "    c := c + 2147483648; i := i + 1 od;", "  output(a); output(b); output(c)"}),
     "4294967294\n4294967296\n4294967296\n"},
    {"BoundChangedInTheBody",
     Crowded({"  n := 6; i := 0;", "  while i < n do n := n - 1; i := i + 1 od;",
              "  output(n); output(i)"}),
     "3\n3\n"},
    {"DividesByZeroAfterTheLoop",
     Crowded({"  i := 0; a := 3;", "  while i < a do a := a - 1; i := i + 1 od;",
              "  output(i - a);", "  output(7 / (i - a - 1))"}),
     "1\n", 7},
};

class Promotion : public testing::TestWithParam<EdgeCase> {};
TEST_P(Promotion, MatchThePlainCode) { ExpectBothForms(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Optimise, Promotion, testing::ValuesIn(PromotionCases), Name);

// The debugger finds a variable in the register the loop moved it to, and
// in memory again after the loop.
TEST(Promotion, TheDebuggerFollowsTheVariables) {
    std::vector<std::string> rows =
        Crowded({"  i := 0; a := 1; b := 2; c := 3;", "  while i < 4 do a := b + c; b := c - a;",
                 "    c := -c; d := a - d; i := i + 1 od;", "  output(d)"});
    Workdir dir;
    ASSERT_TRUE(dir.Scanned(rows));
    dir.Write("FileName.tmp", "Zero.com");
    ASSERT_EQ(dir.Tool("compiler.exe", {"-S"}).status, 0);
    // Two of the loop's variables are in memory, moved into registers for it.
    std::string listing = dir.Read("Zero.lst");
    EXPECT_NE(listing.find("], r"), std::string::npos) << listing;
    RunResult r =
        dir.Run("/usr/bin/gdb", {"-nx", "-batch", "-ex", "break 6", "-ex", "run", "-ex",
                                 "continue 2", "-ex", "info locals", "-ex", "delete 1", "-ex",
                                 "break 7", "-ex", "continue", "-ex", "info locals", "Zero.com"});
    // The third round, before c := -c; then after the loop.
    EXPECT_NE(r.out.find("\ni = 2\na = 5\nb = -2\nc = 3\nd = -10\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\ni = 4\na = -5\nb = 2\nc = 3\nd = -20\n"), std::string::npos) << r.out;
}

// ---- Parts no round changes, computed before the loop ----

const EdgeCase HoistCases[] = {
    {"ProductsThatWrap",
     {"begin a := 3037000500; a := a + 0; b := 3037000501; b := b + 0; i := 0;",
      "  while i < 3 do s := s + a * b + i; output(s / 1000); i := i + 1 od;", "  output(s) end"},
     "-9223372033672301\n6364949\n-9223372027307351\n-9223372027307351729\n"},
    {"NeverRuns",
     {"begin a := 5; a := a + 0; i := 9;", "  while i < 3 do s := s + a * 7 / 2; output(s);",
      "    i := i + 1 od;", "  output(s) end"},
     "0\n"},
    {"ByAVariableThatIsZeroInALoopThatNeverRuns",
     {"begin a := 5; a := a + 0; i := 9;", "  while i < 3 do s := s + a * (a / b); output(s);",
      "    i := i + 1 od;", "  output(s) end"},
     "0\n"},
    {"ByAVariableThatIsZero",
     {"begin a := 5; a := a + 0; i := 0; output(i);", "  while i < 3 do", "    output(i);",
      "    s := s + a * (a / b);", "    i := i + 1 od end"},
     "0\n0\n",
     4},
    {"AssignedInTheLoop",
     {"begin a := 1; b := 10; b := b + 0; i := 0;",
      "  while i < 3 do a := a + 1; s := s + a * b; output(s); i := i + 1 od end"},
     "20\n50\n90\n"},
    {"InnerAndOuter",
     {"begin o := 0; s := 0;", "  while o < 3 do x := o * 5; j := 0;",
      "    while j < 4 do s := s + x * 7 + j * 2; if s > 400 then output(s) fi;",
      "      j := j + 1 od;", "    o := o + 1 od;", "  output(s) end"},
     "456\n456\n"},
    {"BoundChangedInTheBody",
     {"begin n := 4; i := 0;",
      "  while i < n * n do n := n - 1; output(i * n * 3); i := i + 1 od end"},
     "0\n6\n6\n"},
};

class Hoisting : public testing::TestWithParam<EdgeCase> {};
TEST_P(Hoisting, MatchThePlainCode) { ExpectBothForms(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Optimise, Hoisting, testing::ValuesIn(HoistCases), Name);

// The compiler's own variables are not the program's: the listing, the
// symbols and the debugger show only the program's.
TEST(Hoisting, TheCompilersVariablesAreNotShown) {
    std::vector<std::string> rows = {"begin a := 6; a := a + 1; i := 0;",
                                     "  while i < 3 do s := s + a * a; output(s); i := i + 1 od",
                                     "end"};
    Workdir dir;
    ASSERT_TRUE(dir.Scanned(rows));
    dir.Write("FileName.tmp", "Zero.com");
    ASSERT_EQ(dir.Tool("compiler.exe", {"-S"}).status, 0);
    std::string listing = dir.Read("Zero.lst");
    std::string places = listing.substr(0, listing.find("main:"));
    EXPECT_EQ(places.find('#'), std::string::npos) << listing;
    EXPECT_EQ(dir.Run("/usr/bin/nm", {"Zero.com"}).out.find('#'), std::string::npos);
    RunResult r = dir.Run("/usr/bin/gdb", {"-nx", "-batch", "-ex", "break 2", "-ex", "run", "-ex",
                                           "info locals", "Zero.com"});
    EXPECT_NE(r.out.find("\na = 7\ni = 0\ns = 0\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('#'), std::string::npos) << r.out;
    EXPECT_EQ(dir.Run(dir.Path("Zero.com")).out, "49\n98\n147\n");
}

// ---- Short counted loops, unrolled ----

const EdgeCase UnrollCases[] = {
    {"ChoicesAndOutputs",
     InOuterLoop({"k := 0;", "while k < 3 do if k = 1 then output(k * 10) fi; k := k + 1 od"},
                 "output(k)"),
     "10\n3\n"},
    {"Downwards", InOuterLoop({"k := 2;", "while k >= 0 do output(k); k := k - 1 od"}, "output(k)"),
     "2\n1\n0\n-1\n"},
    {"NoRounds", InOuterLoop({"k := 5;", "while k < 3 do output(k); k := k + 1 od"}, "output(k)"),
     "5\n"},
    {"FourAndFiveRounds",
     InOuterLoop({"k := 0;", "while k < 4 do output(k); k := k + 1 od;", "k := 0;",
                  "while k < 5 do output(k * 2); k := k + 1 od"},
                 "output(k)"),
     "0\n1\n2\n3\n0\n2\n4\n6\n8\n5\n"},
    {"BoundAKnownVariable",
     InOuterLoop({"n := 2; k := 0;", "while k < n do output(k); k := k + 1 od"}, "output(n)"),
     "0\n1\n2\n"},
    {"CounterAssignedInAChoice",
     InOuterLoop(
         {"k := 0;", "while k < 4 do if k = 1 then k := k + 1 fi; output(k);", "  k := k + 1 od"},
         "output(k)"),
     "0\n2\n3\n4\n"},
    {"DivisionByZeroInTheSecondRound",
     InOuterLoop({"k := 0;", "while k < 3 do", "  output(6 / (1 - k));", "  k := k + 1 od"},
                 "output(k)"),
     "6\n", 5},
};

class Unrolling : public testing::TestWithParam<EdgeCase> {};
TEST_P(Unrolling, MatchThePlainCode) { ExpectBothForms(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Optimise, Unrolling, testing::ValuesIn(UnrollCases), Name);

} // namespace
} // namespace tooltest
