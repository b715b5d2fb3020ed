// The programs the check tries every phase on, built in: the examples, a
// program for every status a tool returns (the fault on the first row and on
// the last), the file faults, and random programs from a seed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/phase.h"

namespace ternok::check {

struct Case {
    std::string title;             // "the example Summa.tnk", "status 249 on row 1"
    std::vector<std::string> rows; // the program text, CP866 bytes, a row each
    std::string exe_name = "Zero.com";
    // A case made for one phase: the phases before it give it its input, as
    // in a translation, unless `input` holds one made by hand; the phases
    // after it are not tried.
    std::optional<Phase> phase;
    std::optional<std::string> input;
    Fault fault = Fault::None;
};

// A case of a program text, for all three phases.
Case TextCase(std::string title, std::vector<std::string> rows);

// ProgText.tmp as the editor writes it: each row padded to 78 bytes, LF, CR.
std::string ProgramText(const std::vector<std::string>& rows);

// How many cases of each kind BuildCorpus makes, for the report.
struct CorpusCounts {
    int examples = 0, faults = 0, file_faults = 0, random = 0;
};

std::vector<Case> BuildCorpus(uint64_t seed, int random_count, CorpusCounts& counts);

// The parts, each in its own file.
std::vector<Case> ExampleCases();
std::vector<Case> FaultCases();
std::vector<Case> FileFaultCases();

// The rows of a text of 501 tokens, the 501st on row 108.
std::vector<std::string> RowsOf501Tokens();

} // namespace ternok::check
