// Everything a handler touches is set up before the handlers can run and
// is read there with async-signal-safe calls only.
#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "system/child_process.h"
#include "system/write_all.h"

namespace ternok {

namespace {

// ---- State shared with the handlers ------------------------------------------

std::atomic<SignalSaveHook> SaveHook{nullptr};

struct termios SavedModes;
volatile sig_atomic_t HaveSavedModes = 0;

char RestoreBytes[512];
volatile sig_atomic_t RestoreLength = 0; // set after the bytes are in place

// Written to by the handlers of a resize and a continue, a byte each,
// read by the key wait.
int SignalPipe[2] = {-1, -1};
constexpr char ResizeByte = 'r', ContinueByte = 'c';

volatile sig_atomic_t Ending = 0; // the text has been saved, or the process ends by itself

// Signals whose default ends the process: the text is saved, the terminal
// given back, and the process exits with 1. The real-time signals join
// them when the handlers are installed.
constexpr int EndingSignals[] = {SIGHUP,    SIGINT,  SIGTERM, SIGUSR1,   SIGUSR2, SIGALRM,
                                 SIGVTALRM, SIGPROF, SIGPWR,  SIGSTKFLT, SIGIO,   SIGXCPU};
// Crashes: saved and given back likewise, then the process dies of the
// signal after all, so that a core dump and the parent see the true cause.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGQUIT, SIGTRAP, SIGSYS};

sigset_t EndingSet; // EndingSignals and the real-time signals

// Stops, from the keyboard or from job control when the editor touches the
// terminal from the background: the terminal is given back first.
constexpr int StopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// The handlers run here, so that a crash of a stack overflow still has room.
alignas(16) char HandlerStack[64 * 1024];

void GiveTerminalBack() {
    if (RestoreLength > 0) WriteAll(1, RestoreBytes, static_cast<std::size_t>(RestoreLength));
    if (HaveSavedModes) tcsetattr(0, TCSANOW, &SavedModes);
}

// Saves the text once: a crash inside the save itself only gives the
// terminal back. A program running under Compile or Run ends first, with
// its whole process group: one that ignores the hang-up of its terminal
// would go on without anyone to see it.
void SaveAndGiveBack() {
    KillRunningChild();
    const char* message = nullptr;
    if (!Ending) {
        Ending = 1;
        SignalSaveHook hook = SaveHook.load();
        if (hook) message = hook();
    }
    GiveTerminalBack();
    if (message) {
        std::size_t n = strlen(message);
        WriteAll(2, message, n);
        if (n > 0 && message[n - 1] != '\n') WriteAll(2, "\n", 1);
    }
}

// ---- Handlers ----------------------------------------------------------------

// A full pipe already holds a byte that wakes the key wait.
void Note(char byte) {
    int saved_errno = errno;
    [[maybe_unused]] ssize_t w = write(SignalPipe[1], &byte, 1);
    errno = saved_errno;
}

void OnResize(int) { Note(ResizeByte); }

void OnContinue(int) { Note(ContinueByte); }

// The stop the signal would have made without a handler: it is raised again
// with the default action, and this returns once the process goes on.
void StopAsByDefault(int sig) {
    struct sigaction dfl {};
    struct sigaction ours {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, &ours);
    raise(sig); // pending while this handler blocks it
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr); // stopped here until SIGCONT
    sigaction(sig, &ours, nullptr);
}

// Only the foreground may touch the terminal: from the background it is the
// shell's, and the editor gave it back when it left the foreground. The
// terminal is to be taken again afterwards also when the kernel let the
// stop pass (a process group no shell would continue).
void OnStop(int sig) {
    int saved_errno = errno;
    if (tcgetpgrp(0) == getpgrp()) GiveTerminalBack();
    StopAsByDefault(sig);
    Note(ContinueByte);
    errno = saved_errno;
}

void OnEnding(int) {
    if (Ending) return; // the process is already on its way out
    SaveAndGiveBack();
    _exit(1);
}

void OnCrash(int sig) {
    SaveAndGiveBack();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig); // a fault returned to happens again, with the default action
}

void Handle(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sa.sa_flags = flags | SA_ONSTACK;
    sa.sa_mask = EndingSet;
    sigaddset(&sa.sa_mask, SIGWINCH);
    sigaction(sig, &sa, nullptr);
}

void Ignore(int sig) {
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

// A stop ignored from the start stays so: whoever started the editor has no
// way to continue it.
bool Ignored(int sig) {
    struct sigaction now {};
    return sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

void MakeEndingSet() {
    sigemptyset(&EndingSet);
    for (int s : EndingSignals) sigaddset(&EndingSet, s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&EndingSet, s);
}

void UseHandlerStack() {
    stack_t stack{};
    stack.ss_sp = HandlerStack;
    stack.ss_size = sizeof HandlerStack;
    sigaltstack(&stack, nullptr);
}

} // namespace

void SetSignalSaveHook(SignalSaveHook hook) { SaveHook.store(hook); }

namespace terminal_signals {

// ---- Set-up ------------------------------------------------------------------

void Install() {
    if (tcgetattr(0, &SavedModes) == 0) HaveSavedModes = 1;
    if (pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) SignalPipe[0] = SignalPipe[1] = -1;
    MakeEndingSet();
    UseHandlerStack();
    IgnoreFailedWrites();
    Handle(SIGWINCH, OnResize, SA_RESTART);
    Handle(SIGCONT, OnContinue, SA_RESTART);
    for (int s : StopSignals)
        if (!Ignored(s)) Handle(s, OnStop, SA_RESTART);
    for (int s = 1; s < NSIG; ++s)
        if (sigismember(&EndingSet, s) == 1) Handle(s, OnEnding, 0);
    for (int s : CrashSignals) Handle(s, OnCrash, 0);
}

void IgnoreFailedWrites() {
    Ignore(SIGPIPE);
    Ignore(SIGXFSZ);
}

void SetRestoreBytes(const char* bytes, std::size_t n) {
    RestoreLength = 0;
    if (n > sizeof RestoreBytes) n = sizeof RestoreBytes;
    std::memcpy(RestoreBytes, bytes, n);
    RestoreLength = static_cast<sig_atomic_t>(n);
}

// ---- While running -----------------------------------------------------------

int SignalFd() { return SignalPipe[0]; }

Noted TakeSignals() {
    Noted noted;
    char buf[64];
    for (ssize_t n; SignalPipe[0] >= 0 && (n = read(SignalPipe[0], buf, sizeof buf)) > 0;)
        for (ssize_t i = 0; i < n; ++i) {
            noted.resized |= buf[i] == ResizeByte;
            noted.continued |= buf[i] == ContinueByte;
        }
    return noted;
}

void BlockEndingSignals() {
    if (sigisemptyset(&EndingSet)) MakeEndingSet();
    sigprocmask(SIG_BLOCK, &EndingSet, nullptr);
    Ending = 1;
}

void RestoreModes() {
    if (HaveSavedModes) tcsetattr(0, TCSANOW, &SavedModes);
}

void EndAsHangup() {
    sigprocmask(SIG_BLOCK, &EndingSet, nullptr);
    SaveAndGiveBack();
    _exit(1);
}

} // namespace terminal_signals

} // namespace ternok
