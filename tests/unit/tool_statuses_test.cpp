// The translator tools and the environment agree on the statuses: every
// status a tool gives for a fault has its lines in the error report, but
// those the tool's own message explains; every explanation is of a status a
// tool gives; and each status comes back from the tool's exit status as the
// code it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "common/status.h"
#include "report/errors.h"
#include "translate/tool_pipeline.h"

using namespace ternok;

namespace {

enum class Told { Nothing, ByTheTool, ByTheReport };

// Who explains each status of the tools; nothing for a number that is none.
// A switch without default: a status added to the tools does not build
// until it is placed here.
std::optional<Told> HowTold(int status) {
    switch (static_cast<tools::Code>(status)) {
    case tools::Ok: return Told::Nothing;
    case tools::UnknownChar:
    case tools::NumberTooLarge:
    case tools::OpenComment:
    case tools::NoOperand:
    case tools::NotAStatement: return Told::ByTheTool; // the codes the report has no line for
    case tools::TooManyTokens:
    case tools::CannotRead:
    case tools::DoesNotFit:
    case tools::CannotWrite:
    case tools::NoBegin:
    case tools::NoEnd:
    case tools::NotEndingOnEnd:
    case tools::NoSemicolon:
    case tools::BadStatement:
    case tools::NoOutputOpen:
    case tools::NoOutputClose:
    case tools::NoDo:
    case tools::NoOd:
    case tools::NoCloseParen:
    case tools::BadComparison:
    case tools::NoThen:
    case tools::NoFi: return Told::ByTheReport;
    }
    return std::nullopt;
}

// The one explanation no tool gives any more: the old compiler could not
// open its output under a fixed name; ours reports it as 203.
constexpr int16_t OldCompilersOutput = 248;

constexpr int HighestStatus = 1000;

} // namespace

TEST(ToolStatuses, EachIsExplainedByTheReportOrByTheToolAlone) {
    std::vector<int16_t> explained = ExplainedCodes();
    auto reported = [&](int code) {
        return std::find(explained.begin(), explained.end(), code) != explained.end();
    };
    int statuses = 0;
    for (int status = 0; status <= HighestStatus; ++status) {
        std::optional<Told> told = HowTold(status);
        if (!told) continue;
        ++statuses;
        EXPECT_EQ(reported(status), *told == Told::ByTheReport) << status;
    }
    EXPECT_GT(statuses, 0);
    for (int16_t code : explained)
        EXPECT_TRUE(HowTold(code) == Told::ByTheReport || code == OldCompilersOutput) << code;
}

// An exit status is a byte: the environment reads the codes above 255 back
// from the statuses the tools leave with.
TEST(ToolStatuses, EachComesBackFromTheExitStatusAsItsCode) {
    for (int status = 0; status <= HighestStatus; ++status) {
        if (!HowTold(status)) continue;
        EXPECT_EQ(ToolCode(static_cast<int16_t>(tools::ExitStatusFor(status))), status) << status;
    }
}
