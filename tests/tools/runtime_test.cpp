// The generated program's output: collected in a buffer and written at the
// end, before the division-by-zero message and when the buffer is full;
// line by line to a terminal; and a failed write never a crash.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

#include "workdir.h"

namespace tooltest {
namespace {

void Build(const Workdir& dir, const std::vector<std::string>& rows) {
    CompileResult c = dir.Compile(rows);
    ASSERT_EQ(c.failed, "") << c.result.out;
}

TEST(Output, MoreThanTheBufferHoldsComesOutWholeAndInOrder) {
    Workdir dir;
    Build(dir,
          {"begin i := 0;", "  while i < 6000 do output(i * 1000003 - 3000000000); i := i + 1 od;",
           "  output(-9223372036854775807 - 1)", "end"});
    std::string expected;
    for (int64_t i = 0; i < 6000; ++i) expected += std::to_string(i * 1000003 - 3000000000) + "\n";
    expected += "-9223372036854775808\n";
    RunResult run = dir.Run(dir.Path("Zero.com"));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out == expected) << run.out.size() << " bytes";
    // Not one write per value: a buffer of some kilobytes at a time.
    if (run.writes >= 0) {
        EXPECT_LT(run.writes, 40);
    }
}

// Standard output and error into one file: what was printed comes before
// the message.
TEST(Output, IsWrittenBeforeTheDivisionByZeroMessage) {
    Workdir dir;
    Build(dir, {"begin output(1); output(22); x := 0; output(333 / x) end"});
    RunOptions together;
    together.err_to_out = true;
    RunResult run = dir.Run(dir.Path("Zero.com"), {}, together);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "1\n22\nДеление на ноль (строка 1)\n");
}

// A write that fails drops the output; only a pipe without a reader ends
// the program by SIGPIPE, as it ends a C program, unless SIGPIPE is ignored.
TEST(Output, AFailedWriteIsNoCrash) {
    struct Case {
        const char* name;
        RunOptions::Out out;
        bool ignore_sigpipe;
        int signal;
    } cases[] = {{"closed", RunOptions::Out::Closed, false, 0},
                 {"pipe without reader", RunOptions::Out::BrokenPipe, false, SIGPIPE},
                 {"same, SIGPIPE ignored", RunOptions::Out::BrokenPipe, true, 0}};
    for (const Case& c : cases) {
        for (bool divide : {false, true}) {
            Workdir dir;
            Build(dir, {"begin i := 0; while i < 3000 do output(i); i := i + 1 od;",
                        divide ? "  output(1 / (i - i))" : "  output(i)", "end"});
            RunOptions options;
            options.out = c.out;
            options.ignore_sigpipe = c.ignore_sigpipe;
            RunResult run = dir.Run(dir.Path("Zero.com"), {}, options);
            SCOPED_TRACE(std::string(c.name) + (divide ? ", dividing by zero" : ""));
            EXPECT_EQ(run.signal, c.signal);
            if (c.signal) continue;
            EXPECT_EQ(run.status, divide ? 1 : 0);
            EXPECT_EQ(run.err, divide ? "Деление на ноль (строка 2)\n" : "");
        }
    }
}

TEST(Output, ToAFullDiskIsNoCrash) {
    Workdir dir(256 * 1024);
    if (!dir.Mounted()) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    Build(dir, {"begin i := 0; while i < 50000 do output(i); i := i + 1 od end"});
    dir.FillUp();
    RunOptions options;
    options.out_file = dir.Path("out.txt");
    RunResult run = dir.Run(dir.Path("Zero.com"), {}, options);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 0);
}

// What a program writes to its terminal within `deadline`; then it is killed.
std::string ReadFromTerminal(const Workdir& dir, const std::string& exe, const std::string& want) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no terminal";
    std::string slave = ptsname(master);
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        int tty = open(slave.c_str(), O_RDWR);
        if (tty < 0 || chdir(dir.Path("").c_str()) != 0) _exit(126);
        for (int fd = 0; fd < 3; ++fd) dup2(tty, fd);
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (got.find(want) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(master);
    return got;
}

// To a terminal each value is shown as it is printed: a program that goes on
// computing has shown what it printed so far.
TEST(Output, ToATerminalComesLineByLine) {
    Workdir dir;
    Build(dir, {"begin output(1); output(-22); while 1 = 1 do od end"});
    EXPECT_EQ(ReadFromTerminal(dir, dir.Path("Zero.com"), "1\r\n-22\r\n"), "1\r\n-22\r\n");
}

} // namespace
} // namespace tooltest
