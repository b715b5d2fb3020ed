// The one error reporter of the whole program: a numbered error screen with
// a Russian explanation, its key waits, then the editor screen again.
//
// In: the error code; errno for the codes 1, -1 and 459 and WorkFileName
// for the codes that name a file; from a command that has taken the screen
// over, the closing lines it ends with, and from Compile the tool whose
// status the code is, with how it ended. Out: the report on the screen, the
// keys it waits for, and the editor screen drawn again.
#pragma once

#include <cstdint>
#include <vector>

#include "report/closing.h"
#include "system/child_process.h"
#include "system/start_failure.h"

namespace ternok {

// 1 while a Compile runs: Compile sets it, and Compile or the report of its
// failure puts it back to 0. What a report shows depends on its caller's
// words alone, never on this.
extern int16_t CoMo;

// The report on a screen of its own (Read, Save, Run).
void ErrorManager(int16_t ErrorCode);

// The tool of a failure and how it ended. A signal's end (the code is then
// 128 + the signal) is told in words, naming the tool, where the code has
// none of its own; so are a status that is no code of that tool's (a
// crash of a student's own phase: a Python exception ends with 1), a
// success that left its output file unwritten, a start that failed for a
// cause found in the tool's file, and a shell's 126 or 127.
struct ToolEnd {
    const char* tool = nullptr; // nullptr: no tool's end to tell
    ChildEnd end;
    bool not_its_code = false;       // the code is the bare status, none of the tool's
    const char* unwritten = nullptr; // the output it did not write, for code 203
    StartFailure start = {};         // for -1, 126 and 127: the cause in its file
};

// The report below what the screen shows, then the caller's closing lines
// and their key wait: the failure of a command that ran tools on the
// screen (Compile: "Компиляция невозможна.").
void ErrorManager(int16_t ErrorCode, const Closing& closing, const ToolEnd& tool = {});

// The codes the report explains with lines of their own beside the header
// (a tool's statuses), in the order of its table.
std::vector<int16_t> ExplainedCodes();

void ResetErrors();

} // namespace ternok
