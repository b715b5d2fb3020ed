// Why a program could not be started, or why a shell it ran ended with 126
// or 127, found by looking at its file once that has happened: the execute
// bit, and the first line (#!) the system reads to start a script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ternok {

enum class StartCause : uint8_t {
    Unknown,            // nothing in the file says more than the error number
    NoExecuteBit,       // a regular file without the right to run it
    MissingInterpreter, // its #! line names a program that is not there
    WindowsLineEnds,    // its #! line ends in CR: the system looks for "name\r"
    NotAProgram,        // neither a program the system runs nor a #! script
};

// The most of a file's first line the system reads to start it, and so the
// most of it there is to show, with room for a NUL.
constexpr std::size_t ScriptLineSize = 256;

// A plain array, not a std::string: GCC 12 at -O3 warns falsely of an
// uninitialized string in tables of cases that hold one of these.
struct StartFailure {
    StartCause cause = StartCause::Unknown;
    char line[ScriptLineSize] = {}; // for the #! causes: that line, without CR and LF
};

// A failure for `cause` with the #! line `line` (cut to what fits).
StartFailure MakeStartFailure(StartCause cause, std::string_view line = "");

// The cause of a failed start of `path`, from the errno the start reports
// (after MapStartError: StartErrorNotFound, StartErrorNotExecutable, or the
// system's number). A file really absent is Unknown. errno is left as it was.
StartFailure FindStartFailure(const char* path, int error);

// The cause to tell beside a status of 126 or 127 of `path` (a shell's or
// env's "cannot run" and "not found"): WindowsLineEnds when its #! line ends
// in CR, otherwise Unknown. errno is left as it was.
StartFailure FindShellStatusCause(const char* path);

} // namespace ternok
