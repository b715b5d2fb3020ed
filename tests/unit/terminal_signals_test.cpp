// The stop signals on a terminal of the test's own: a pseudo-terminal that
// is the controlling terminal of a session started for each case, with the
// process that takes the signals in the foreground, in the background, or
// in a process group no shell could continue (which the kernel never
// stops). Every case runs in processes of its own, since the handlers are
// the whole process's.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "harness.h"
#include "system/child_process.h"
#include "terminal/terminal_signals.h"

using namespace ternok;
using namespace ternok::test;

namespace {

enum class Place { Foreground, Background, Orphaned };

const char* Name(Place p) {
    return p == Place::Foreground   ? "in the foreground"
           : p == Place::Background ? "in the background"
                                    : "orphaned";
}

constexpr char RestoreBytes[] = "<given back>";

// Exit statuses of the process that takes the signal.
constexpr int Noted = 0, NotNoted = 1, ResizeNoted = 2;

// What the editor is started with, and what comes of the signal.
struct Case {
    int sig;
    Place place;
    bool ignored; // the signal is ignored when the editor starts
    bool given_back;
    int stops;
    bool noted; // once it goes on, the key wait is told to take the terminal again
};

// The editor's order: the handlers first (they keep the modes found), then
// the modes of a full screen, then the stop.
int TakeTheSignal(const Case& c) {
    if (c.ignored) signal(c.sig, SIG_IGN);
    terminal_signals::Install();
    struct termios raw {};
    tcgetattr(0, &raw);
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
    terminal_signals::SetRestoreBytes(RestoreBytes, sizeof RestoreBytes - 1);
    if (c.place == Place::Background) tcsetpgrp(0, getpgid(getppid()));
    raise(c.sig);
    terminal_signals::Noted noted = terminal_signals::TakeSignals();
    if (noted.resized) return ResizeNoted;
    return noted.continued ? Noted : NotNoted;
}

// A job in a process group of its own, put in the foreground as a shell
// with job control does; its parent continues it whenever it stops. Exits
// with the job's status, plus 10 for each stop.
[[noreturn]] void RunJob(const Case& c) {
    pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(0, getpgrp());
        signal(SIGTTOU, SIG_DFL);
        _exit(TakeTheSignal(c));
    }
    setpgid(job, job);
    int status = 0, stops = 0;
    while (waitpid(job, &status, WUNTRACED) == job && WIFSTOPPED(status)) {
        ++stops;
        kill(job, SIGCONT);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) + 10 * stops : 99);
}

struct Outcome {
    std::string written; // what reached the terminal
    bool modes_back = false;
    int stops = 0;
    int status = -1; // of the process that took the signal
};

bool SameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag;
}

Outcome Stop(const Case& c) {
    int master = -1, slave = -1;
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    struct termios start {};
    tcgetattr(slave, &start);
    pid_t leader = fork();
    if (leader == 0) {
        alarm(10); // a case that hangs ends here, failed
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        if (c.place == Place::Orphaned) _exit(TakeTheSignal(c));
        RunJob(c);
    }
    int status = 0;
    waitpid(leader, &status, 0);
    Outcome out;
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    if (out.status < 99) {
        out.stops = out.status / 10;
        out.status %= 10;
    }
    char buf[256];
    pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        out.written.append(buf, static_cast<std::size_t>(n));
    }
    struct termios now {};
    tcgetattr(slave, &now);
    out.modes_back = SameModes(now, start);
    close(master);
    close(slave);
    return out;
}

} // namespace

// In the foreground the terminal is given back as at the end (the restore
// bytes, the modes found at the start) and the process stops as it would
// have; from the background the terminal is the shell's and is left alone.
// Either way, once it goes on, the key wait is told to take the terminal
// again: also when the kernel let the stop pass. A stop ignored from the
// start stays ignored.
TEST(TerminalSignals, AStopGivesTheTerminalBackAndTheContinueIsNoted) {
    const Case cases[] = {
        {SIGTSTP, Place::Foreground, false, true, 1, true},
        {SIGTTIN, Place::Foreground, false, true, 1, true},
        {SIGTTOU, Place::Foreground, false, true, 1, true},
        {SIGTSTP, Place::Background, false, false, 1, true},
        {SIGTTIN, Place::Background, false, false, 1, true},
        {SIGTTOU, Place::Background, false, false, 1, true},
        {SIGTSTP, Place::Orphaned, false, true, 0, true},
        {SIGTSTP, Place::Foreground, true, false, 0, false},
        {SIGTTIN, Place::Foreground, true, false, 0, false},
    };
    for (const Case& c : cases) {
        Outcome out = Stop(c);
        std::string what = std::string(strsignal(c.sig)) + " " + Name(c.place) +
                           (c.ignored ? ", ignored from the start" : "");
        EXPECT_EQ(out.written, c.given_back ? RestoreBytes : "") << what;
        EXPECT_EQ(out.modes_back, c.given_back) << what;
        EXPECT_EQ(out.stops, c.stops) << what;
        EXPECT_EQ(out.status, c.noted ? Noted : NotNoted) << what;
    }
}

TEST(TerminalSignals, AResizeIsNotedApartFromAContinue) {
    pid_t pid = fork();
    if (pid == 0) {
        terminal_signals::Install();
        raise(SIGWINCH);
        terminal_signals::Noted resize = terminal_signals::TakeSignals();
        raise(SIGCONT);
        terminal_signals::Noted cont = terminal_signals::TakeSignals();
        terminal_signals::Noted none = terminal_signals::TakeSignals();
        _exit(resize.resized && !resize.continued && cont.continued && !cont.resized &&
                      !none.resized && !none.continued
                  ? 0
                  : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// An editor that ends while a program runs under it, by a signal that ends
// it or by a crash, takes the program's whole process group with it, also
// a program that ignores every signal it can.
TEST(TerminalSignals, TheEndOfTheEditorEndsTheProgramItRuns) {
    for (int sig : {SIGTERM, SIGHUP, SIGSEGV}) {
        ScratchDir dir;
        pid_t editor = fork();
        if (editor == 0) {
            alarm(10);
            rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            terminal_signals::Install();
            ChildProcess child;
            const char* const argv[] = {
                "sh", "-c", "trap '' INT HUP TERM QUIT; sleep 60 & echo $$ $! >pids; wait",
                nullptr};
            if (StartChild("/bin/sh", argv, child) != 0) _exit(2);
            while (FileBytes("pids").find('\n') == std::string::npos) usleep(10000);
            raise(sig);
            _exit(3);
        }
        int status = 0;
        waitpid(editor, &status, 0);
        std::string what = strsignal(sig);
        EXPECT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) == 1) << what << ": " << status;
        int program = 0, behind = 0;
        ASSERT_EQ(std::sscanf(FileBytes("pids").c_str(), "%d %d", &program, &behind), 2) << what;
        EXPECT_TRUE(EndsSoon(program)) << what << ": the program outlived the editor";
        EXPECT_TRUE(EndsSoon(behind)) << what << ": a process of its group outlived the editor";
    }
}
