/*
 * Runs a program to its end on the shared console: the variadic arguments become an argv array,
 * the child is started and waited for, and its end stays in one global until the next call
 * overwrites it.
 */
#include "term/spawn.h"

#include <cerrno>
#include <cstdarg>
#include <vector>

#include "system/child_process.h"
#include "term/child_console.h"

namespace ternok {

namespace {

// How the last program ended, for LastProgramEnd.
ChildEnd LastEnd;

// How it ended, or status -1 with the mapped error number in `error`.
ChildEnd Run(int mode, const char* path, const char* const* argv, int& error) {
    if (mode != P_WAIT) {
        error = EINVAL;
        return {-1, 0, false};
    }
    ChildProcess child;
    if (int e = StartChild(path, argv, child); e != 0) {
        error = MapStartError(e);
        return {-1, 0, false};
    }
    return RunChildOnConsole(child);
}

} // namespace

const ChildEnd& LastProgramEnd() { return LastEnd; }

int16_t spawnl(int mode, const char* path, const char* arg0, ...) {
    std::vector<const char*> argv;
    // A null arg0 already ends the list; va_arg would read past it.
    if (arg0 != nullptr) {
        argv.push_back(arg0);
        va_list args;
        va_start(args, arg0);
        while (const char* arg = va_arg(args, const char*)) argv.push_back(arg);
        va_end(args);
    }
    // Arguments "a" and "b" give {"a", "b", nullptr}, a null arg0 just {nullptr}.
    argv.push_back(nullptr);
    int error = 0;
    LastEnd = Run(mode, path, argv.data(), error);
    // Any other status leaves errno as it was.
    if (LastEnd.status == -1) errno = error;
    return static_cast<int16_t>(LastEnd.status);
}

} // namespace ternok
