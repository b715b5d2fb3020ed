// Whether a student's phase did what the reference did on one case, and if
// not, the first thing that differs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "check/phase.h"

namespace ternok::check {

// The first line (with its LF, if it has one) that two texts do not share.
struct LineDifference {
    int line = 0;                         // 1-based
    std::optional<std::string> ref, mine; // nothing past a text's end
};
std::optional<LineDifference> FirstDifferentLine(std::string_view ref, std::string_view mine);

struct Difference {
    enum class What {
        Tool,          // the tool did not end by itself: not started, a signal, out of time
        Status,        // the two statuses
        WroteNothing,  // status 0 and no output file
        File,          // Phase01.tmp or Phase02.tmp: `lines`
        Program,       // the executable did not end by itself
        ProgramOutput, // its standard output: `lines`
        ProgramErrors, // its standard error: `lines`
        ProgramStatus,
    };
    What what;
    LineDifference lines;
};

// Nothing when they agree. The outputs are compared only after status 0.
std::optional<Difference> Compare(Phase phase, const PhaseResult& ref, const PhaseResult& mine);

// The run of `result`'s tool or program that ended without an exit status.
bool EndedBadly(const Run& run);

} // namespace ternok::check
