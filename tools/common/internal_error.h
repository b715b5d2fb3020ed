// The rule of every tool's main: no tool ends by an uncaught exception, an
// assertion or a crash signal, on any input. Each of them is a fault of the
// translator, not of the student's program, and is reported as such, with
// the status TranslatorFault (common/status.h).
#pragma once

#include <cstddef>
#include <stdexcept>

namespace ternok::tools {

// A state that the translator's own logic rules out.
class InternalError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

[[noreturn]] void Unreachable(const char* what);

// Runs `work` and returns its status. An exception that leaves it,
// std::terminate, and the signals of a crash (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT, SIGTRAP, SIGSYS, handled on a stack of their own, so that
// an exhausted stack is caught too) end the tool with a line saying that the
// fault is the translator's, and the status TranslatorFault. With a
// `stack_size`, the work runs on a stack of at least that size, whatever
// the stack limit (ulimit -s) of the process: its own stack where the limit
// allows that much, else a thread's of that size.
int RunTool(const char* tool, int (*work)(int argc, char** argv), int argc, char** argv,
            size_t stack_size = 0);

} // namespace ternok::tools
