// The fuzzers within the unit tests: every input they ever saved as a case
// is checked again, and each runs briefly from fixed seeds. `make fuzz`
// runs them for longer.
#include <gtest/gtest.h>

#include <cstring>

#include "fuzz_common.h"

using namespace ternok::fuzz;

namespace {

struct Short {
    const char* target;
    uint64_t inputs; // per seed: a second or so under the sanitizers
};

void PrintTo(const Short& s, std::ostream* os) { *os << s.target; }

class Fuzz : public testing::TestWithParam<Short> {};

} // namespace

TEST_P(Fuzz, SavedCasesHold) {
    const Target* target = FindTarget(GetParam().target);
    ASSERT_NE(target, nullptr);
    for (const std::string& file : CaseFiles(TERNOK_FUZZ_CASES, *target))
        EXPECT_EQ(target->check(ReadCase(file)), "") << file;
}

TEST_P(Fuzz, AShortRunFindsNothing) {
    const Target* target = FindTarget(GetParam().target);
    ASSERT_NE(target, nullptr);
    for (uint64_t seed : {1, 2}) {
        RunResult r = RunTarget(*target, seed, 0, GetParam().inputs, "");
        EXPECT_EQ(r.failure, "") << "seed " << seed << " (ternok_fuzz --seed " << seed << " "
                                 << target->name << " finds it again)";
        EXPECT_EQ(r.inputs, GetParam().inputs);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, Fuzz,
                         testing::Values(Short{"keys", 8}, Short{"child_output", 15},
                                         Short{"child_escapes", 300}, Short{"files", 150}),
                         [](const testing::TestParamInfo<Short>& info) {
                             return std::string(info.param.target);
                         });

// The fuzzers' check that memory stays bounded sees a growth in every
// build, not only under the sanitizers: it can fail where it runs.
TEST(FuzzMemory, AGrowthIsSeenInEveryBuild) {
    constexpr std::size_t Grown = 8 << 20;
    std::size_t before = HeapInUse();
    auto* block = new char[Grown];
    std::memset(block, 1, Grown);
    static char* volatile kept; // the allocation is not to be left out
    kept = block;
    EXPECT_GE(HeapInUse(), before + Grown);
    delete[] kept;
    EXPECT_LT(HeapInUse(), before + Grown);
}
