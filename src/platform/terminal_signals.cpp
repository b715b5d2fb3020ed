// Everything a handler touches is set up before the handlers can run and
// is read there with async-signal-safe calls only.
#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/terminal.h"
#include "platform/write_all.h"

namespace ternok {

namespace {

// ---- State shared with the handlers ------------------------------------------

std::atomic<SignalSaveHook> SaveHook{nullptr};

struct termios SavedModes;
volatile sig_atomic_t HaveSavedModes = 0;

char RestoreBytes[512];
volatile sig_atomic_t RestoreLength = 0; // set after the bytes are in place

int ResizePipe[2] = {-1, -1};

volatile sig_atomic_t Ending = 0;

constexpr int EndingSignals[] = {SIGHUP, SIGTERM, SIGINT};
// Signals whose default is to dump core: the process dies of them anyway,
// but not with the terminal left in raw mode.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL,  SIGABRT,
                                SIGQUIT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ};

void GiveTerminalBack() {
    if (RestoreLength > 0) WriteAll(1, RestoreBytes, static_cast<std::size_t>(RestoreLength));
    if (HaveSavedModes) tcsetattr(0, TCSANOW, &SavedModes);
}

// ---- Handlers ----------------------------------------------------------------

void OnResize(int) {
    int saved_errno = errno;
    char byte = 'r';
    [[maybe_unused]] ssize_t w = write(ResizePipe[1], &byte, 1); // full pipe: a resize is pending
    errno = saved_errno;
}

[[noreturn]] void End() {
    SignalSaveHook hook = SaveHook.load();
    const char* message = hook ? hook() : nullptr;
    GiveTerminalBack();
    if (message) {
        std::size_t n = strlen(message);
        WriteAll(2, message, n);
        if (n > 0 && message[n - 1] != '\n') WriteAll(2, "\n", 1);
    }
    _exit(1);
}

void OnEnding(int) {
    if (Ending) return; // the process is already on its way out
    Ending = 1;
    End();
}

void OnCrash(int sig) {
    GiveTerminalBack();
    signal(sig, SIG_DFL);
    raise(sig); // delivered with the default action once the handler returns
}

void Handle(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sa.sa_flags = flags;
    sigemptyset(&sa.sa_mask);
    for (int s : EndingSignals) sigaddset(&sa.sa_mask, s);
    sigaddset(&sa.sa_mask, SIGWINCH);
    sigaction(sig, &sa, nullptr);
}

} // namespace

void SetSignalSaveHook(SignalSaveHook hook) { SaveHook.store(hook); }

namespace terminal_signals {

// ---- Set-up ------------------------------------------------------------------

void Install() {
    if (tcgetattr(0, &SavedModes) == 0) HaveSavedModes = 1;
    if (pipe2(ResizePipe, O_CLOEXEC | O_NONBLOCK) != 0) ResizePipe[0] = ResizePipe[1] = -1;
    Handle(SIGWINCH, OnResize, SA_RESTART);
    for (int s : EndingSignals) Handle(s, OnEnding, 0);
    for (int s : CrashSignals) Handle(s, OnCrash, 0);
}

void SetRestoreBytes(const char* bytes, std::size_t n) {
    RestoreLength = 0;
    if (n > sizeof RestoreBytes) n = sizeof RestoreBytes;
    std::memcpy(RestoreBytes, bytes, n);
    RestoreLength = static_cast<sig_atomic_t>(n);
}

// ---- While running -----------------------------------------------------------

int ResizeFd() { return ResizePipe[0]; }

bool TakeResize() {
    bool resized = false;
    char buf[64];
    while (ResizePipe[0] >= 0 && read(ResizePipe[0], buf, sizeof buf) > 0) resized = true;
    return resized;
}

void BlockEndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : EndingSignals) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    Ending = 1;
}

void RestoreModes() {
    if (HaveSavedModes) tcsetattr(0, TCSANOW, &SavedModes);
}

void EndAsHangup() {
    BlockEndingSignals();
    End();
}

} // namespace terminal_signals

} // namespace ternok
