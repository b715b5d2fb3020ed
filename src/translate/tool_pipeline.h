// The translator's tools as one pipeline, for every command that runs them:
// the grid written to "ProgText.tmp", then the tool of each stage on the
// file the one before it wrote, on the shared screen, one such run in a
// folder at a time.
//
// In: the grid (ProgramText) and, for the last stage, the program's name
// (ProgramFileName). Out: each stage's file, the executable's name in
// ComFileName and "FileName.tmp", and the code of the first failure with
// the file its report names in WorkFileName and the tool's end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "report/errors.h"

namespace ternok {

// ---- The stages ------------------------------------------------------------

enum class Stage : uint8_t { Preprocess, Scan, Compile };

struct ToolStage {
    const char* tool;
    const char* input;
    const char* output;   // nullptr: the executable, named after the program
    bool codes_above_255; // its statuses 1 to 3 stand for the codes 256 to 258
};

// In the order they run, one for each Stage.
constexpr ToolStage ToolStages[] = {
    {"preproc.exe", "ProgText.tmp", "Phase01.tmp", false},
    {"scaner.exe", "Phase01.tmp", "Phase02.tmp", false},
    {"compiler.exe", "Phase02.tmp", nullptr, true},
};
static_assert(sizeof ToolStages / sizeof ToolStages[0] == std::size_t(Stage::Compile) + 1,
              "a tool for each stage");

// ---- Running them ----------------------------------------------------------

// The lock file beside the pipeline's files, how long a run waits for
// another editor's in the same folder before it gives up (459), and after
// how long of that the screen says what it waits for.
constexpr const char* CompileLockName = "Compile.lock";
constexpr int CompileLockWaitMs = 10000;
constexpr int CompileLockNoticeMs = 500;

// Writes "ProgText.tmp" from the grid and runs the stages from the first up
// to `last`, each once the one before it has succeeded. 0 when all did;
// otherwise the code for ErrorManager of the first failure: a tool's
// status (ToolCode), -1 for a tool that cannot be started (errno says why),
// 459 for a file of the pipeline that cannot be put in place or a lock that
// cannot be had. WorkFileName then holds the name that report prints: the
// tool for -1, its input for 201, its output for 203, the lock for 459;
// `failed` the tool whose status it is and how it ended (no tool for 459).
// A tool that ends with 0 but leaves its output as it found it (absent, or
// the file of an earlier translation) has failed too: 203 for its output.
int16_t RunTools(Stage last, ToolEnd& failed);

// The code the compiler's exit status stands for: the codes 256 to 258
// leave it as its statuses 1 to 3, the only ones below 145 it gives.
int16_t ToolCode(int16_t status);

} // namespace ternok
