#include "common/internal_error.h"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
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

} // namespace

int RunTool(const char* tool, int (*work)(int argc, char** argv), int argc, char** argv,
            size_t stack_size) {
    SignalStack on(signal_stack, sizeof signal_stack);
    Prepare(tool);
    Job job{work, argc, argv};
    // One thread at a time works: it takes the memory of the process's own
    // arena, as the main thread would, and reserves no arena of its own
    // (64 MiB of address space, which a limit of it, ulimit -v, may not have).
    if (stack_size > 0) mallopt(M_ARENA_MAX, 1);
    // Under a limit of the address space (ulimit -v) a smaller stack may be
    // had, down to a sixty-fourth; below that the work runs on the process's
    // own stack.
    pthread_t thread;
    bool started = false;
    for (size_t size = stack_size; !started && size > 0 && size >= stack_size / 64; size /= 2) {
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0) break;
        started = pthread_attr_setstacksize(&attributes, size) == 0 &&
                  pthread_create(&thread, &attributes, OnItsOwnStack, &job) == 0;
        pthread_attr_destroy(&attributes);
    }
    if (started)
        pthread_join(thread, nullptr);
    else
        Guarded(job);
    return job.status;
}

} // namespace ternok::tools
