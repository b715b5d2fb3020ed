// The optimisations of the usual code, each over its own edge cases: every
// program prints the same in the usual and in the plain code (-O0), and a
// division by zero stops both at the same output with the same row.
#include <gtest/gtest.h>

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

} // namespace
} // namespace tooltest
