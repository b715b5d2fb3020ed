// The signals around a full-screen terminal: a resize only wakes the key
// wait through a pipe. A stop (SIGTSTP, SIGTTIN, SIGTTOU) gives the
// terminal back as at the end and stops the process as it would have; when
// it goes on (SIGCONT), the pipe tells the key wait to take the terminal
// again. A stop ignored from the start stays ignored. Every other signal
// whose default ends the process kills the process group of a program
// running under the editor, lets the save hook run and gives the terminal
// back first: an ending signal (SIGHUP, SIGTERM, SIGINT, SIGUSR1,
// SIGALRM, the real-time signals and the like) then exits with 1, a crash
// (SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGQUIT, SIGTRAP, SIGSYS) dies
// of the signal as it would have. SIGPIPE and SIGXFSZ are ignored, so that
// such writes fail instead.
#pragma once

#include <cstddef>

namespace ternok {

// Called once from the handler of a signal that ends the process (a crash
// included) before the terminal is restored. It may only use
// async-signal-safe calls. Returns a message for standard error (or
// nullptr), printed after the terminal is restored.
using SignalSaveHook = const char* (*)();
void SetSignalSaveHook(SignalSaveHook hook);

} // namespace ternok

namespace ternok::terminal_signals {

// Before ncurses starts, so that it leaves these signals to us: remembers
// the terminal modes found, opens the resize pipe, installs the handlers.
void Install();

// A write to a pipe nobody reads fails with EPIPE, one beyond the file-size
// limit with EFBIG, instead of ending the process. Programs started later
// get the default dispositions back.
void IgnoreFailedWrites();

// Once the screen is set up: the bytes that leave the full-screen state
// (colours, cursor, keypad, the main screen), written from a handler.
void SetRestoreBytes(const char* bytes, std::size_t n);

// Readable when the terminal has been resized or the process has gone on
// after a stop.
int SignalFd();
struct Noted {
    bool resized = false;
    bool continued = false; // the terminal was given back: it is to be taken again
};
// Empties the pipe: what came since the last call.
Noted TakeSignals();

// Holds off the ending signals while the process ends by itself.
void BlockEndingSignals();
// Puts back the terminal modes found at start-up.
void RestoreModes();

// The terminal went away under us: ends as on SIGHUP.
[[noreturn]] void EndAsHangup();

} // namespace ternok::terminal_signals
