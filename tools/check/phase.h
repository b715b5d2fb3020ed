// The three phases of the translator, the files each one reads and writes,
// and one run of a phase's tool in the scratch folder on a given input.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "check/folder_files.h"
#include "check/process.h"
#include "check/scratch.h"

namespace ternok::check {

enum class Phase { Preproc, Scaner, Compiler };
constexpr Phase Phases[] = {Phase::Preproc, Phase::Scaner, Phase::Compiler};
constexpr int PhaseCount = sizeof Phases / sizeof Phases[0];
constexpr int Index(Phase phase) { return static_cast<int>(phase); }

struct PhaseFiles {
    const char* tool;
    const char* input;
    const char* output; // the compiler's output is the executable FileName.tmp names
};
PhaseFiles FilesOf(Phase phase);

constexpr const char* NameFile = "FileName.tmp";

// What stands in the folder besides the phase's input, when a case sets up
// one of the file faults a tool must answer with its status.
enum class Fault {
    None,
    InputMissing,   // no input file: 201
    OutputIsFolder, // a folder under the output's name: 203
    NameMissing,    // no FileName.tmp: 201
    NameEmpty,      // an empty FileName.tmp: 203
    NameTooLong,    // a FileName.tmp of 80 bytes: 202
};

struct PhaseInput {
    std::string file;     // the phase's input file
    std::string exe_name; // FileName.tmp's bytes, for the compiler
    Fault fault = Fault::None;
    // The files the phases before wrote in this translation, by name: the
    // editor's folder holds them when the tool starts.
    std::vector<std::pair<std::string, std::string>> earlier;
};

struct PhaseResult {
    Run tool;
    bool wrote = false;         // its output file stands after it, a regular file
    std::string output;         // Phase01.tmp or Phase02.tmp as it wrote it
    std::optional<Run> program; // the compiler's executable, run, after status 0
};

// The folder could not be emptied or set up: the check cannot go on.
struct ScratchError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Sets up the scratch folder with the input, the copies `beside` and the
// tool under its own name, and runs it as the editor does; after the
// compiler, its executable.
PhaseResult RunPhase(Phase phase, const std::string& tool, const PhaseInput& input,
                     const Scratch& scratch, const Limits& limits,
                     const std::vector<FolderFile>& beside = {});

} // namespace ternok::check
