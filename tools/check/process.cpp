#include "check/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>

extern char** environ;

namespace ternok::check {

namespace {

// ---- Interrupts ----

volatile sig_atomic_t interrupted = 0;

// The process groups of the runs in progress, one slot a worker's run, so
// that the handler can kill them all.
constexpr int Slots = 64;
std::atomic<pid_t> running_groups[Slots];
static_assert(std::atomic<pid_t>::is_always_lock_free, "read in a signal handler");

constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnInterrupt(int signal) {
    interrupted = signal;
    for (const std::atomic<pid_t>& group : running_groups)
        if (pid_t g = group.load(); g > 0) kill(-g, SIGKILL);
}

// Takes a free slot for `group`; nothing when all are taken (the run then
// only ends at its time limit after an interrupt).
std::atomic<pid_t>* Register(pid_t group) {
    for (std::atomic<pid_t>& slot : running_groups) {
        pid_t free = 0;
        if (slot.compare_exchange_strong(free, group)) return &slot;
    }
    return nullptr;
}

// ---- The child ----

// The editor gives the tools its own environment with TERM naming their
// terminal; so does the check, although the streams here are files.
std::vector<char*> ChildEnvironment(std::string& term) {
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TERM=", 5) != 0) env.push_back(*e);
    term = "TERM=xterm-256color";
    env.push_back(term.data());
    env.push_back(nullptr);
    return env;
}

// In the child, between fork and exec: only async-signal-safe calls.
// Reports a failure through `report` as an errno.
[[noreturn]] void StartChild(const std::string& folder, const std::string& name, char* const* argv,
                             char* const* env, const std::string& out, const std::string& err,
                             const Limits& limits, int report) {
    setpgid(0, 0);
    for (int s : InterruptSignals) signal(s, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    rlimit size{static_cast<rlim_t>(limits.file_bytes), static_cast<rlim_t>(limits.file_bytes)};
    rlimit no_core{0, 0};
    int in_fd = open("/dev/null", O_RDONLY);
    int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    bool ready = in_fd >= 0 && out_fd >= 0 && err_fd >= 0 && chdir(folder.c_str()) == 0 &&
                 dup2(in_fd, 0) == 0 && dup2(out_fd, 1) == 1 && dup2(err_fd, 2) == 2 &&
                 setrlimit(RLIMIT_FSIZE, &size) == 0 && setrlimit(RLIMIT_CORE, &no_core) == 0;
    if (ready) {
        // No other descriptor of the check reaches the program.
        syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */);
        execve(name.c_str(), argv, env);
    }
    int error = errno;
    [[maybe_unused]] ssize_t n = write(report, &error, sizeof error);
    _exit(127);
}

// ---- Waiting ----

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool HasEnded(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// Waits until the child ends, the time is up or an interrupt came; true
// when it ended by itself (or was killed by the interrupt).
bool WaitFor(pid_t pid, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    bool ended = false;
    while (!ended && !interrupted) {
        int left = MillisecondsLeft(deadline);
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            int n = poll(&p, 1, left);
            ended = n > 0;
            if (n == 0) break;
        } else {
            // Without pidfds (before Linux 5.3): look every millisecond.
            ended = HasEnded(pid);
            if (!ended && left == 0) break;
            if (!ended) usleep(1000);
        }
    }
    if (pidfd >= 0) close(pidfd);
    return ended || interrupted;
}

std::string ReadBack(const std::string& path, long limit) {
    std::string data;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return data;
    char buffer[65536];
    ssize_t n;
    while (static_cast<long>(data.size()) < limit && (n = read(fd, buffer, sizeof buffer)) > 0)
        data.append(buffer, static_cast<size_t>(n));
    close(fd);
    return data;
}

} // namespace

Run RunProgram(const std::string& folder, const std::string& name,
               const std::vector<std::string>& argv, const std::string& streams,
               const Limits& limits) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::string term;
    std::vector<char*> env = ChildEnvironment(term);
    std::string out = streams + "/out", err = streams + "/err";
    Run run;
    int report[2];
    std::unique_lock fork_lock(ForkLock());
    if (pipe2(report, O_CLOEXEC) != 0) {
        run.end = {Ending::How::NotStarted, errno};
        return run;
    }
    pid_t pid = fork();
    if (pid == 0) StartChild(folder, name, args.data(), env.data(), out, err, limits, report[1]);
    close(report[1]);
    if (pid < 0) {
        run.end = {Ending::How::NotStarted, errno};
        close(report[0]);
        return run;
    }
    setpgid(pid, pid); // as the child does: whichever comes first
    std::atomic<pid_t>* slot = Register(pid);
    int start_error = 0;
    bool failed_start = read(report[0], &start_error, sizeof start_error) == sizeof start_error;
    close(report[0]);
    fork_lock.unlock();
    bool ended = failed_start || WaitFor(pid, limits.seconds);
    kill(-pid, SIGKILL); // the program if it ran out of time, and whatever it left behind
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (slot) *slot = 0;
    if (failed_start)
        run.end = {Ending::How::NotStarted, start_error};
    else if (!ended)
        run.end = {Ending::How::TimedOut, limits.seconds};
    else if (WIFSIGNALED(status))
        run.end = {Ending::How::Signalled, WTERMSIG(status)};
    else
        run.end = {Ending::How::Exited, WEXITSTATUS(status)};
    run.out = ReadBack(out, limits.file_bytes);
    run.err = ReadBack(err, limits.file_bytes);
    return run;
}

std::mutex& ForkLock() {
    static std::mutex lock;
    return lock;
}

void CatchInterrupts() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int s : InterruptSignals) sigaction(s, &action, nullptr);
}

int Interrupted() { return interrupted; }

void EndByInterrupt() {
    int s = interrupted;
    signal(s, SIG_DFL);
    raise(s);
    _exit(128 + s);
}

} // namespace ternok::check
