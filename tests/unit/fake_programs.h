// Small /bin/sh programs in a scratch directory, for the tests that start
// real programs: the translator tools, the produced executable, anything.
#pragma once

#include <string>

#include "harness.h"

namespace ternok::test {

// Writes an executable "#!/bin/sh" script `name` with `body` after that line.
void WriteScript(const std::string& name, const std::string& body);
void WriteFile(const std::string& name, const std::string& bytes, int mode);

// The three translator tools: each runs `before`, prints `out` (printf format, so "\n"
// works) and exits with its status; a compiler that succeeds first writes
// the executable named in FileName.tmp as a script with `program` as its body.
struct FakeTool {
    std::string out;
    int status = 0;
    std::string before = ""; // shell lines run first
};
void WriteFakeTools(FakeTool preproc, FakeTool scaner, FakeTool compiler,
                    const std::string& program = "echo run\n");

} // namespace ternok::test
