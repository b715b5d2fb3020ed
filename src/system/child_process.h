// A program started on a pseudo-terminal of 80x25 of its own: standard
// input, output and error all on it, as its controlling terminal, in a
// session of its own. The environment reads what it prints from the master
// side and writes the keys for it there.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace ternok {

constexpr int ChildColumns = 80;
constexpr int ChildRows = 25;

// The error numbers the reports explain, as the environment has always
// numbered them: a file not found, and not enough memory.
constexpr int StartErrorNotFound = 2;
constexpr int StartErrorNoMemory = 8;

// The errno that start failures of no other meaning show instead of ENOEXEC,
// whose number (8 on Linux) reads as "not enough memory" in the reports.
constexpr int StartErrorNotExecutable = 1008;

// One running program. The descriptors are close-on-exec and non-blocking;
// -1 where closed. Destroying it while the program runs kills the program's
// process group and reaps it, so nothing outlives an abandoned run.
struct ChildProcess {
    pid_t pid = -1;
    int master = -1;     // the pseudo-terminal's master side
    int pidfd = -1;      // readable once the program has ended
    bool killed = false; // KillChild has been sent to it

    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();
};

// Starts the file named exactly `path` (relative to the current directory,
// no search path, nothing added; an empty name is not found) with the
// argument vector argv (NULL-terminated, argv[0] in the place of the
// program's own name) and TERM=xterm-256color. Returns 0, or the system's
// error number when it cannot be started.
int StartChild(const char* path, const char* const* argv, ChildProcess& child);

// The errno a report shows for a start failure: StartErrorNotFound for
// ENOENT and ENOTDIR, StartErrorNoMemory for ENOMEM and E2BIG, StartErrorNotExecutable
// for ENOEXEC, any other number as it is.
int MapStartError(int error);

// True once the program has ended (it may not have been reaped yet).
bool ChildEnded(const ChildProcess& child);

// True while the program is stopped (by a signal it raised or was sent).
bool ChildStopped(const ChildProcess& child);

// Kills the program and the processes of its group (SIGKILL), which neither
// ignoring signals nor being stopped withstands.
void KillChild(ChildProcess& child);

// How a program ended. The status alone cannot tell a signal from an exit
// with the same number, which a program may choose.
struct ChildEnd {
    int status = 0;      // its exit status, or 128 + the signal that ended it
    int signal = 0;      // that signal; 0 when it exited
    bool killed = false; // the signal was KillChild's
};

// Waits until the program ends and reaps it (it alone).
ChildEnd ReapChild(ChildProcess& child);

// For the signal handlers as the editor ends: kills the process group of
// the program started and not yet reaped, if there is one. Async-signal-safe.
void KillRunningChild();

// What the program printed, without waiting: > 0 bytes read, 0 nothing there
// now, -1 no writer is left (the master gives EIO then).
ssize_t ReadChildOutput(const ChildProcess& child, char* buf, size_t size);

// Writes what it can of data for the program without waiting; returns the
// number of bytes taken (0 when the terminal's input is full or gone).
size_t WriteChildInput(const ChildProcess& child, const char* data, size_t size);

// Waits up to timeout_ms for output from the program; true when there is
// some (or the master has hung up, which a read then tells).
bool WaitChildOutput(const ChildProcess& child, int timeout_ms);

// Closes the master side: a process the program left behind loses its
// terminal.
void CloseChildTerminal(ChildProcess& child);

} // namespace ternok
