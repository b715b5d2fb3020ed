// The built-in corpus against the reference tools: it holds a case for every
// status each tool returns, the faults in the text on the first row and on
// the last; and the random programs repeat with their seed.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "check/corpus.h"
#include "check/random_cases.h"

namespace ternok::check {
namespace {

const std::string Build = BUILD_DIR;

// Where the reference's translation of a case ends: the phase that fails, or
// the last one tried (the case's own phase for a case made for one).
struct Ending {
    Phase phase;
    int status;
    std::string message;
};

Ending RunReference(const Case& c, const Scratch& scratch) {
    PhaseInput input{c.input.value_or(ProgramText(c.rows)), c.exe_name, Fault::None, {}};
    for (Phase phase : Phases) {
        if (c.phase && c.input && phase < *c.phase) continue;
        if (c.phase == phase) input.fault = c.fault;
        std::string tool = Build + "/" + FilesOf(phase).tool;
        PhaseResult r = RunPhase(phase, tool, input, scratch, Limits{});
        EXPECT_EQ(r.tool.end.how, check::Ending::How::Exited) << c.title;
        if (c.phase == phase || r.tool.end.value != 0 || phase == Phase::Compiler)
            return {phase, r.tool.end.value, r.tool.out};
        input.file = r.output;
    }
    return {};
}

TEST(Corpus, HoldsEveryStatusOfEachTool) {
    Scratch scratch;
    std::vector<Case> cases = FaultCases();
    for (Case& c : FileFaultCases()) cases.push_back(c);
    std::map<Phase, std::set<int>> statuses;
    for (const Case& c : cases) {
        Ending end = RunReference(c, scratch);
        statuses[end.phase].insert(end.status);
    }
    std::map<Phase, std::set<int>> expected = {
        {Phase::Preproc, {201, 202, 203, 242}},
        {Phase::Scaner, {145, 201, 202, 203, 240, 241}},
        // 1, 2 and 3 are 256, 257 and 258; 248 is not used.
        {Phase::Compiler, {0,   1,   2,   3,   145, 201, 202, 203, 243, 244,
                           245, 246, 247, 249, 250, 251, 252, 253, 254, 255}},
    };
    EXPECT_EQ(statuses, expected);
}

// Each fault in the files gives the status it is there for.
TEST(Corpus, GivesEachFaultInTheFilesItsStatus) {
    Scratch scratch;
    const std::map<std::string, int> expected = {
        {"нет ProgText.tmp", 201},
        {"каталог с именем Phase01.tmp", 203},
        {"нет Phase01.tmp", 201},
        {"каталог с именем Phase02.tmp", 203},
        {"нет Phase02.tmp", 201},
        {"каталог с именем Zero.com", 203},
        {"нет FileName.tmp", 201},
        {"пустой FileName.tmp", 203},
        {"FileName.tmp из 80 байт", 202},
        {"ProgText.tmp из 109 записей", 202},
        {"Phase01.tmp из 109 строк (сделан вручную)", 202},
        {"пустой Phase02.tmp (сделан вручную)", 202},
        {"Phase02.tmp с числом больше 9223372036854775807 (сделан вручную)", 202},
        {"Phase02.tmp с лексемой за концом строки (сделан вручную)", 202},
        {"Phase02.tmp из 501 лексемы (сделан вручную)", 145},
    };
    std::map<std::string, int> statuses;
    for (const Case& c : FileFaultCases()) statuses[c.title] = RunReference(c, scratch).status;
    EXPECT_EQ(statuses, expected);
}

// "код N в строке R": the reference ends with N and names row R.
TEST(Corpus, PutsEachFaultOnTheFirstAndTheLastRow) {
    Scratch scratch;
    std::map<int, std::set<int>> rows; // status -> rows
    for (const Case& c : FaultCases()) {
        int status = 0, row = 0;
        if (std::sscanf(c.title.c_str(), "код %d в строке %d", &status, &row) != 2) continue;
        rows[status].insert(row);
        Ending end = RunReference(c, scratch);
        EXPECT_EQ(end.status, status > 255 ? status - 255 : status) << c.title;
        EXPECT_NE(end.message.find("Строка " + std::to_string(row) + ","), std::string::npos)
            << c.title << "\n"
            << end.message;
    }
    std::set<int> codes;
    for (const auto& [status, at] : rows) {
        codes.insert(status);
        std::set<int> both = {1, 108};
        if (status == 145) both = {108}; // 501 tokens never fit on one row
        EXPECT_EQ(at, both) << status;
    }
    EXPECT_EQ(codes, (std::set<int>{145, 240, 241, 242, 243, 244, 245, 246, 247, 249, 250, 251, 252,
                                    253, 254, 255, 256, 257, 258}));
}

TEST(Corpus, RandomProgramsRepeatWithTheirSeed) {
    auto rows = [](uint64_t seed) {
        std::vector<std::vector<std::string>> all;
        for (const Case& c : RandomCases(seed, 20)) all.push_back(c.rows);
        return all;
    };
    EXPECT_EQ(rows(1), rows(1));
    EXPECT_NE(rows(1), rows(2));
    EXPECT_EQ(RandomCases(7, 20).size(), 20u);
}

} // namespace
} // namespace ternok::check
