// A name read but never given a value: the compiler warns at the place it
// is first read and succeeds, and the program runs with the name at 0.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "workdir.h"

namespace tooltest {
namespace {

struct Warned {
    std::string name;
    int line, col; // where it is first read
};

struct WarningCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<Warned> warned; // in the order of the text
    std::string others;         // the line that names the rest, if any
    std::string output;         // what the program prints
};

void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> NearTheEnd() {
    std::vector<std::string> rows(108, "");
    rows[0] = "begin x := 1;";
    rows[106] = "output(x + x * x +" + std::string(59, ' ') + "y";
    rows[107] = "); output(z) end";
    return rows;
}

const std::string LongName(66, 'q');

const WarningCase Cases[] = {
    {"MisspeltName",
     {"begin", "  i := 1;", "  while i <= 3 do sum := summ + i; i := i + 1 od;", "  output(sum)",
      "end"},
     {{"summ", 3, 26}},
     "",
     "3\n"},
    {"VariablesStartAtZero",
     {"begin output(never); output(a_1 + b2) end"},
     {{"never", 1, 14}, {"a_1", 1, 29}, {"b2", 1, 35}},
     "",
     "0\n0\n"},
    {"ReadBeforeItIsAssignedIsNoSlip",
     {"begin output(x); x := 1; output(x) end"},
     {},
     "",
     "0\n1\n"},
    {"AtTheRightAndTheBottom", NearTheEnd(), {{"y", 107, 78}, {"z", 108, 11}}, "", "2\n0\n"},
    {"FirstReadInTheText",
     {"begin", "  while n > 0 do", "    if b < a then output(a +", "      " + LongName + ") fi;",
      "    output(d + c + n) od;", "  output(c)", "end"},
     {{"n", 2, 9}, {"b", 3, 8}, {"a", 3, 12}}, // then the long name, d and c
     "Нигде не получают значения и " + LongName.substr(0, 17) + "..., d, c.",
     "0\n"},
};

// The head "Строка L, столбец C (...):", the row, and the caret under the
// column with the warning beside it or below.
class NeverAssigned : public testing::TestWithParam<WarningCase> {};

TEST_P(NeverAssigned, WarnsWhereFirstReadAndSucceeds) {
    const WarningCase& c = GetParam();
    Workdir dir;
    CompileResult r = dir.Compile(c.rows);
    ASSERT_EQ(r.failed, "") << r.result.out;
    std::vector<std::string> lines;
    std::istringstream in(r.result.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (const std::string& line : lines) EXPECT_LT(Columns(line), 80) << line;
    static const std::regex Head("Строка ([0-9]+), столбец ([0-9]+) \\(в редакторе [0-9:]+\\):");
    size_t at = 0;
    for (const Warned& w : c.warned) {
        // Each begins with an empty line.
        while (at < lines.size() && lines[at].empty()) ++at;
        ASSERT_LT(at + 2, lines.size()) << r.result.out;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[at], m, Head)) << lines[at];
        EXPECT_EQ(std::stoi(m[1]), w.line) << w.name;
        EXPECT_EQ(std::stoi(m[2]), w.col) << w.name;
        size_t caret = lines[at + 2].find('^');
        ASSERT_NE(caret, std::string::npos) << r.result.out;
        EXPECT_EQ(Columns(lines[at + 2].substr(0, caret)), w.col - 1) << w.name;
        std::string says = "внимание: " + w.name + " нигде не получает значения";
        bool below = lines[at + 2].find(says) == std::string::npos;
        EXPECT_TRUE(!below || (at + 3 < lines.size() && lines[at + 3].starts_with(says)))
            << r.result.out;
        at += below ? 4 : 3;
    }
    while (at < lines.size() && lines[at].empty()) ++at;
    EXPECT_EQ(at < lines.size() ? lines[at++] : "", c.others) << r.result.out;
    EXPECT_EQ(at, lines.size()) << r.result.out;
    RunResult run = dir.Run(dir.Path("Zero.com"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.output);
}

INSTANTIATE_TEST_SUITE_P(Tools, NeverAssigned, testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tooltest
