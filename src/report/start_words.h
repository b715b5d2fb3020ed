// The words for a translator tool that could not be started, or that ended
// with a shell's 126 or 127: which tool, what in its file is the cause, and
// what to do. A student's own tool (a script copied without its execute
// bit, saved with Windows line ends) fails so; the reference tools do not.
#pragma once

#include <string>
#include <vector>

#include "system/start_failure.h"

namespace ternok {

// The explanation lines (CP866, each "\n    - ..." within 80 columns) for a
// start of `tool` that failed for `failure`; empty for an Unknown cause.
std::vector<std::string> StartFailureLines(const char* tool, const StartFailure& failure);

// The lines for `tool` ending with `status` 126 or 127, which a shell or
// env gives for a program it cannot run or cannot find, with the cause
// found in the tool's file; empty for any other status.
std::vector<std::string> ShellStatusLines(const char* tool, int status,
                                          const StartFailure& failure);

} // namespace ternok
