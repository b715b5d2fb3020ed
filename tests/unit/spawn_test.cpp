// Starting programs: exact file names, the argument vector, the statuses,
// the start failures and their errno, and the terminal the program gets.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include "fake_programs.h"
#include "harness.h"
#include "system/child_process.h"
#include "term/spawn.h"
#include "terminal/terminal_signals.h"

using namespace ternok;
using namespace ternok::test;

namespace {

// Runs `body` as the script "prog" and returns spawnl's result.
int RunScript(const std::string& body) {
    WriteScript("prog", body);
    return spawnl(P_WAIT, "prog", "  ", nullptr);
}

// The first screen row that the program's output put there.
std::string Out(int y = 1) {
    std::string row = Row(y);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
}

} // namespace

// The signal itself is kept beside the status, which an exit with the same
// number gives too; a kill from outside is not the editor's.
TEST(Spawn, StatusIsTheExitStatusOr128PlusTheSignal) {
    struct Case {
        const char* body;
        int status, signal;
    } cases[] = {
        {"exit 0\n", 0, 0},
        {"exit 7\n", 7, 0},
        {"exit 255\n", 255, 0},
        {"exit 143\n", 143, 0},
        {"kill -TERM $$\n", 128 + SIGTERM, SIGTERM},
        {"kill -KILL $$\n", 128 + SIGKILL, SIGKILL},
    };
    ScratchDir dir;
    for (auto c : cases) {
        Fresh();
        EXPECT_EQ(RunScript(c.body), c.status) << c.body;
        EXPECT_EQ(LastProgramEnd().status, c.status) << c.body;
        EXPECT_EQ(LastProgramEnd().signal, c.signal) << c.body;
        EXPECT_FALSE(LastProgramEnd().killed) << c.body;
    }
}

TEST(Spawn, StartFailuresGiveMinusOneAndTheMappedErrno) {
    ScratchDir dir;
    WriteFile("data.txt", "not a program\n", 0755); // executable, but no program: ENOEXEC
    WriteFile("plain", "#!/bin/sh\necho hi\n", 0644);
    mkdir("folder", 0755);
    WriteScript("prog", "exit 0\n");
    struct Case {
        const char* path;
        int error;
    } cases[] = {
        {"missing.exe", 2},
        {"", 2},
        {"sh", 2},          // no search path
        {"prog.exe", 2},    // no extension added or taken away
        {"nodir/prog", 2},  // ENOENT
        {"prog/prog", 2},   // ENOTDIR
        {"plain", EACCES},  // not executable: its own number
        {"folder", EACCES}, // a directory
        {"data.txt", StartErrorNotExecutable},
    };
    for (auto c : cases) {
        Fresh();
        errno = 0;
        EXPECT_EQ(spawnl(P_WAIT, c.path, "  ", nullptr), -1) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }
    Fresh();
    EXPECT_EQ(spawnl(1, "prog", "  ", nullptr), -1); // only the wait mode
    EXPECT_EQ(errno, EINVAL);
}

TEST(Spawn, ErrnoMappingGivesTwoAndEightOnlyForTheirCauses) {
    EXPECT_EQ(MapStartError(ENOENT), 2);
    EXPECT_EQ(MapStartError(ENOTDIR), 2);
    EXPECT_EQ(MapStartError(ENOMEM), 8);
    EXPECT_EQ(MapStartError(E2BIG), 8);
    EXPECT_EQ(MapStartError(ENOEXEC), StartErrorNotExecutable);
    for (int e = 1; e < 200; ++e) {
        if (e == ENOENT || e == ENOTDIR || e == ENOMEM || e == E2BIG) continue;
        int shown = MapStartError(e);
        EXPECT_NE(shown, 2) << e;
        EXPECT_NE(shown, 8) << e;
    }
}

TEST(Spawn, FirstElementStandsInThePlaceOfTheProgramName) {
    ScratchDir dir;
    Fresh();
    // /bin/sh -c: $0 is argv[0], the rest after the command.
    EXPECT_EQ(spawnl(P_WAIT, "/bin/sh", "  ", "-c", "printf '[%s]%s' \"$0\" \"$#\"", nullptr), 0);
    EXPECT_EQ(Out(), "[  ]0");
    Fresh();
    EXPECT_EQ(RunScript("printf '%s:[%s][%s]' \"$#\" \"$1\" \"$2\"\n"), 0);
    EXPECT_EQ(Out(), "0:[][]"); // "  " alone reaches nothing but argv[0]
    Fresh();
    WriteScript("prog", "printf '%s:[%s]' \"$#\" \"$1\"\n");
    EXPECT_EQ(spawnl(P_WAIT, "prog", "Zero.com", "  ", nullptr), 0);
    EXPECT_EQ(Out(), "1:[  ]");
}

TEST(Spawn, ProgramGetsItsOwnTerminalOf80x25) {
    ScratchDir dir;
    Fresh();
    EXPECT_EQ(
        RunScript("[ -t 0 ] && [ -t 1 ] && [ -t 2 ] && echo tty\n"
                  "stty size\n"
                  "echo \"$TERM\"\n"
                  "stty -a | grep -o -- '-*iutf8'\n"
                  "ps -o sid= -o pid= $$ | awk '{print ($1 == $2) ? \"leader\" : \"member\"}'\n"
                  "echo ok > /dev/tty\n"),
        0);
    EXPECT_EQ(Out(1), "tty");
    EXPECT_EQ(Out(2), "25 80");
    EXPECT_EQ(Out(3), "xterm-256color");
    EXPECT_EQ(Out(4), "iutf8");
    EXPECT_EQ(Out(5), "leader");
    EXPECT_EQ(Out(6), "ok"); // the pseudo-terminal is its controlling terminal
}

TEST(Spawn, ProgramGetsDefaultSignalsAndNoneOfOurDescriptors) {
    ScratchDir dir;
    Fresh();
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &previous);
    terminal_signals::IgnoreFailedWrites(); // SIGPIPE and SIGXFSZ, as the editor runs
    int stray = dup(1);                     // no close-on-exec
    // The C library keeps its two internal signals (32, 33) ignored; the
    // classic ones must be as at a fresh start.
    int status = RunScript("for f in SigBlk SigIgn; do\n"
                           "  m=$(awk \"/^$f:/{print \\$2}\" /proc/self/status)\n"
                           "  echo $((0x$m & 0x7fffffff))\n"
                           "done\n"
                           "ls /proc/self/fd | tr '\\n' ' '\n");
    close(stray);
    sigaction(SIGINT, &previous, nullptr);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Out(1), "0");
    EXPECT_EQ(Out(2), "0");
    EXPECT_EQ(Out(3), "0 1 2 3"); // 3 is the one ls opened to list them
}

TEST(Spawn, WaitingReapsOnlyTheProgram) {
    ScratchDir dir;
    Fresh();
    pid_t other = fork();
    if (other == 0) _exit(42);
    EXPECT_EQ(RunScript("sleep 0.1\nexit 3\n"), 3);
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other); // still there for its parent
    EXPECT_EQ(WEXITSTATUS(status), 42);
}
