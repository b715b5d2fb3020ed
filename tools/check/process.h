// One program run as the editor runs the tools: by its bare name in a
// folder, with the argument vector given, standard input from /dev/null and
// its two output streams kept, under a time limit and a limit on the size
// of the files it writes.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace ternok::check {

struct Limits {
    int seconds = 10;                    // wall-clock time of one run
    long file_bytes = 64L * 1024 * 1024; // each file it writes, its two streams included
};

// How a run ended.
struct Ending {
    enum class How { Exited, Signalled, TimedOut, NotStarted };
    How how = How::NotStarted;
    int value = 0; // the exit status, the signal's number, or the errno of the start
};

struct Run {
    Ending end;
    std::string out, err; // what it wrote on standard output and standard error
};

// Runs `name` in `folder` (so a name without '/' is taken from there, as the
// editor takes the tools) in a process group of its own, which is killed
// when the run ends or runs out of time, so that nothing it started lives
// on. `streams` is a folder outside `folder` for the captured output.
Run RunProgram(const std::string& folder, const std::string& name,
               const std::vector<std::string>& argv, const std::string& streams,
               const Limits& limits);

// Held by RunProgram from the fork until the child's exec. A file the check
// writes and a child may execute is written under it too: a child forked by
// another worker meanwhile would hold it open for writing until its own
// exec, and starting the file would fail with ETXTBSY.
std::mutex& ForkLock();

// SIGINT, SIGTERM and SIGHUP kill the run in progress and are noted, so that
// the caller can clean up and then end by the same signal.
void CatchInterrupts();
int Interrupted(); // the signal that came, or 0
[[noreturn]] void EndByInterrupt();

} // namespace ternok::check
