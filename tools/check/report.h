// What the check prints: for each phase how many cases agree, and for the
// first case a phase differs on, the program's rows around the place, what
// differs, and the two statuses.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "check/check.h"

namespace ternok::check {

struct Heading {
    std::string student_dir, reference_dir;
    CorpusCounts counts;
    uint64_t seed;
};

// With the files of the student's folder that their tools get copies of.
void PrintHeading(std::ostream& out, const Heading& heading, const FolderFiles& files);

// One line a phase: its agreement, or that the folder has no such tool.
void PrintTally(std::ostream& out, Phase phase, const Tools& tools, const Tally& tally);

void PrintFinding(std::ostream& out, Phase phase, const Finding& finding);

} // namespace ternok::check
