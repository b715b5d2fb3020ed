#include "common/internal_error.h"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "common/status.h"

namespace ternok::tools {

void Unreachable(const char* what) { throw InternalError(what); }

namespace {

// The line a fault ends the tool with, made before the work starts: the
// signal handlers may only write it.
char fault_line[256];
size_t fault_length = 0;

// The stack the crash signals are handled on, which an exhausted stack
// leaves them.
alignas(16) char signal_stack[64 * 1024];

constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

[[noreturn]] void EndByFault() {
    ssize_t ignored = write(STDOUT_FILENO, fault_line, fault_length);
    (void)ignored;
    _exit(TranslatorFault);
}

void OnCrash(int) { EndByFault(); }

// An exception where none may leave (a destructor, a noexcept function).
[[noreturn]] void OnTerminate() {
    std::fflush(stdout);
    EndByFault();
}

void Prepare(const char* tool) {
    int n = std::snprintf(fault_line, sizeof fault_line,
                          "\nВнутренняя ошибка %s: виноват транслятор, а не ваша программа.\n"
                          "Покажите программу преподавателю.\n",
                          tool);
    fault_length = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof fault_line - 1);
    struct sigaction action {};
    action.sa_handler = OnCrash;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int s : CrashSignals) sigaction(s, &action, nullptr);
    std::set_terminate(OnTerminate);
}

struct Job {
    int (*work)(int, char**);
    int argc;
    char** argv;
    int status = TranslatorFault;
};

void Guarded(Job& job) {
    try {
        job.status = job.work(job.argc, job.argv);
    } catch (...) {
        std::fflush(stdout);
        EndByFault();
    }
}

// The signal stack of the calling thread is `stack` until the object goes:
// then the one it had (a sanitizer's runtime frees its own at the thread's
// end, and no other).
class SignalStack {
  public:
    SignalStack(char* stack, size_t size) {
        stack_t alternate{};
        alternate.ss_sp = stack;
        alternate.ss_size = size;
        sigaltstack(&alternate, &saved_);
    }
    ~SignalStack() { sigaltstack(&saved_, nullptr); }
    SignalStack(const SignalStack&) = delete;
    SignalStack& operator=(const SignalStack&) = delete;

  private:
    stack_t saved_{};
};

// The thread's own alternate stack: it shares none with the main one.
alignas(16) char thread_signal_stack[64 * 1024];

void* OnItsOwnStack(void* job) {
    SignalStack on(thread_signal_stack, sizeof thread_signal_stack);
    Guarded(*static_cast<Job*>(job));
    return nullptr;
}

// Whether the process's own stack may grow to `size` (ulimit -s).
bool StackAllows(size_t size) {
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0) return false;
    return limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= size;
}

// The work on a thread with a stack of `size`; under a limit of the address
// space (ulimit -v) a smaller one may be had, down to a sixty-fourth. False
// when no such thread starts.
bool OnAStackOfItsOwn(Job& job, size_t size) {
    // One thread at a time works: it takes the memory of the process's own
    // arena, as the main thread would, and reserves no arena of its own
    // (64 MiB of address space, which ulimit -v may not leave).
    mallopt(M_ARENA_MAX, 1);
    for (size_t tried = size; tried >= size / 64 && tried > 0; tried /= 2) {
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0) return false;
        pthread_t thread;
        bool started = pthread_attr_setstacksize(&attributes, tried) == 0 &&
                       pthread_create(&thread, &attributes, OnItsOwnStack, &job) == 0;
        pthread_attr_destroy(&attributes);
        if (!started) continue;
        pthread_join(thread, nullptr);
        return true;
    }
    return false;
}

} // namespace

int RunTool(const char* tool, int (*work)(int argc, char** argv), int argc, char** argv,
            size_t stack_size) {
    SignalStack on(signal_stack, sizeof signal_stack);
    Prepare(tool);
    Job job{work, argc, argv};
    if (stack_size == 0 || StackAllows(stack_size) || !OnAStackOfItsOwn(job, stack_size))
        Guarded(job);
    return job.status;
}

} // namespace ternok::tools
