// Why a program could not be started, or why a shell it ran ended with 126
// or 127, found by looking at its file once that has happened: the execute
// bit, and the first line (#!) the system reads to start a script.
#pragma once

#include <cstdint>
#include <string>

namespace ternok {

enum class StartCause : uint8_t {
    Unknown,            // nothing in the file says more than the error number
    NoExecuteBit,       // a regular file without the right to run it
    MissingInterpreter, // its #! line names a program that is not there
    WindowsLineEnds,    // its #! line ends in CR: the system looks for "name\r"
    NotAProgram,        // neither a program the system runs nor a #! script
};

struct StartFailure {
    StartCause cause = StartCause::Unknown;
    std::string line; // for the #! causes: that line, without its CR and LF
};

// The cause of a failed start of `path`, from the errno the start reports
// (after MapStartError: StartErrorNotFound, StartErrorNotExecutable, or the
// system's number). A file really absent is Unknown. errno is left as it was.
StartFailure FindStartFailure(const char* path, int error);

// The cause to tell beside a status of 126 or 127 of `path` (a shell's or
// env's "cannot run" and "not found"): WindowsLineEnds when its #! line ends
// in CR, otherwise Unknown. errno is left as it was.
StartFailure FindShellStatusCause(const char* path);

} // namespace ternok
