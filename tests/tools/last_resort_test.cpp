// The rule of the tools' main (common/internal_error.h): an exception, an
// assertion, a crash signal or an exhausted stack ends a tool with a line
// that the fault is the translator's and the status TranslatorFault, never
// by the signal itself. The faults are made by the work handed to RunTool,
// the seam the tools' main functions go through.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#include "common/internal_error.h"
#include "common/status.h"
#include "workdir.h"

namespace tooltest {
namespace {

struct Ending {
    int status = -1;
    int signal = 0;
    std::string out;
};

// RunTool with `work` in a child process, its standard output read back.
Ending InChild(int (*work)(int, char**), size_t stack_size) {
    int out[2];
    if (pipe(out) != 0) return {};
    // What the test runner has not yet written would be written twice, once
    // by the child into the output read back.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        char name[] = "test.exe";
        char* argv[] = {name, nullptr};
        int status = ternok::tools::RunTool("test.exe", work, 1, argv, stack_size);
        std::fflush(stdout);
        _exit(status);
    }
    close(out[1]);
    Ending e;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        e.out.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (WIFEXITED(wstatus)) e.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) e.signal = WTERMSIG(wstatus);
    return e;
}

volatile bool never = false;

int Deeper(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (never) return 0;
    return Deeper(depth + 1) + frame[0];
}

int Throws(int, char**) { throw std::out_of_range("unordered_map::at"); }
int RulesOut(int, char**) { ternok::tools::Unreachable("a state ruled out"); }
int ThrowsNoException(int, char**) { throw 42; }
int Aborts(int, char**) { std::abort(); } // as a failed assert() does
int Terminates(int, char**) { std::terminate(); }
int Crashes(int, char**) { return std::raise(SIGSEGV); }
int DividesByZero(int, char**) { return std::raise(SIGFPE); }
int ExhaustsTheStack(int, char**) { return Deeper(0); }

TEST(LastResort, EndsEveryFaultWithTheTranslatorsStatusAndLine) {
    struct Case {
        const char* name;
        int (*work)(int, char**);
        size_t stack_size;
    } cases[] = {
        {"an exception", Throws, 0},
        {"a state ruled out", RulesOut, 0},
        {"a thrown int", ThrowsNoException, 0},
        {"abort", Aborts, 0},
        {"std::terminate", Terminates, 0},
        {"SIGSEGV", Crashes, 0},
        {"SIGFPE", DividesByZero, 0},
        {"an exception on a stack of its own", Throws, 1 << 20},
        {"an exhausted stack of its own", ExhaustsTheStack, 1 << 20},
    };
    for (const Case& c : cases) {
        Ending e = InChild(c.work, c.stack_size);
        EXPECT_EQ(e.signal, 0) << c.name;
        EXPECT_EQ(e.status, TranslatorFault) << c.name;
        EXPECT_EQ(e.out, "\nВнутренняя ошибка test.exe: виноват транслятор, а не ваша программа.\n"
                         "Покажите программу преподавателю.\n")
            << c.name;
    }
}

int Succeeds(int, char**) {
    std::fputs("done\n", stdout);
    return ternok::tools::Ok;
}
int FailsAsATool(int, char**) { return ternok::tools::NoEnd; }

TEST(LastResort, LeavesAnOrderlyEndAsItIs) {
    for (size_t stack_size : {size_t{0}, size_t{1} << 20}) {
        Ending ok = InChild(Succeeds, stack_size);
        EXPECT_EQ(ok.status, 0);
        EXPECT_EQ(ok.out, "done\n");
        EXPECT_EQ(InChild(FailsAsATool, stack_size).status, ternok::tools::NoEnd);
    }
}

} // namespace
} // namespace tooltest
