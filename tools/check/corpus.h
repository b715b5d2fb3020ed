// The programs the check tries every phase on, built in: the examples, a
// program for every status a tool returns (the fault on the first row and on
// the last), a program for each of the slips a phase of one's own most often
// makes, the file faults, and random programs from a seed.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "check/phase.h"

namespace ternok::check {

struct Case {
    std::string title;             // "пример Summa.tnk", "код 249 в строке 1"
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
    int examples = 0, faults = 0, slips = 0, file_faults = 0, random = 0;
};

std::vector<Case> BuildCorpus(uint64_t seed, int random_count, CorpusCounts& counts);

// The names of the files the check sets up for a phase or looks for after
// it, the tools among them: the tools, their inputs, FileName.tmp and their
// outputs, the executables of the corpus. The student's files of these
// names are not copied beside their tools: a Phase01.tmp of the last
// translation would stand in for one the tool did not write.
std::set<std::string> TranslationFiles(const std::vector<Case>& corpus);

// The parts, each in its own file.
std::vector<Case> ExampleCases();
std::vector<Case> FaultCases();
std::vector<Case> SlipCases();
std::vector<Case> FileFaultCases();

// The rows of a text of 501 tokens, the 501st on row 108.
std::vector<std::string> RowsOf501Tokens();

} // namespace ternok::check
