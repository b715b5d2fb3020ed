#include "system/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace ternok {

// ---- The pseudo-terminal ---------------------------------------------------------

namespace {

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Opens a master and its slave, the slave set up as the program's terminal:
// 80x25, and IUTF8 so that erasing a typed Cyrillic letter erases all of it.
// Returns 0 or an error number.
int OpenPty(int& master, int& slave, std::string& slave_name) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return errno;
    char name[128];
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0)
        return errno;
    slave_name = name;
    slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) return errno;
    termios modes;
    if (tcgetattr(slave, &modes) != 0) return errno;
    modes.c_iflag |= IUTF8;
    if (tcsetattr(slave, TCSANOW, &modes) != 0) return errno;
    winsize size{};
    size.ws_row = ChildRows;
    size.ws_col = ChildColumns;
    if (ioctl(slave, TIOCSWINSZ, &size) != 0) return errno;
    if (fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) != 0) return errno;
    return 0;
}

// The environment's own, with TERM naming the terminal the program really has.
std::vector<char*> ChildEnvironment(std::string& term) {
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "TERM=", 5) != 0) env.push_back(*e);
    term = "TERM=xterm-256color";
    env.push_back(term.data());
    env.push_back(nullptr);
    return env;
}

// The program starts as if from a fresh login on the terminal: a session of
// its own with the slave as fd 0, 1 and 2 and controlling terminal, default
// signal dispositions, an empty signal mask and none of our descriptors.
int Spawn(const char* path, const char* const* argv, const std::string& slave_name, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addopen(&actions, 0, slave_name.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::string term;
    std::vector<char*> env = ChildEnvironment(term);
    int error =
        posix_spawn(&pid, path, &actions, &attr, const_cast<char* const*>(argv), env.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

} // namespace

// ---- Starting ----------------------------------------------------------------------

namespace {

// The process group of the program running now (0: none), which the editor
// takes with it when it ends: the program leads a session and a group of
// its own, so the group's id is its process id.
volatile sig_atomic_t RunningGroup = 0;

} // namespace

int StartChild(const char* path, const char* const* argv, ChildProcess& child) {
    if (path == nullptr || *path == '\0') return ENOENT;
    int slave = -1;
    std::string slave_name;
    int error = OpenPty(child.master, slave, slave_name);
    if (error == 0) error = Spawn(path, argv, slave_name, child.pid);
    // The program has its own slave now; ours would keep the master from
    // ever learning that the last writer is gone.
    CloseFd(slave);
    if (error != 0) {
        child.pid = -1;
        CloseFd(child.master);
        return error;
    }
    RunningGroup = child.pid;
    child.pidfd = static_cast<int>(syscall(SYS_pidfd_open, child.pid, 0));
    if (child.pidfd >= 0) fcntl(child.pidfd, F_SETFD, FD_CLOEXEC);
    return 0;
}

int MapStartError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return StartErrorNotFound;
    case ENOMEM:
    case E2BIG: return StartErrorNoMemory;
    case ENOEXEC: return StartErrorNotExecutable;
    default: return error;
    }
}

// ---- Waiting -------------------------------------------------------------------------

bool ChildEnded(const ChildProcess& child) {
    if (child.pid < 0) return true;
    if (child.pidfd < 0) { // no pidfd: ask about this one child without reaping it
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) ==
                   0 &&
               info.si_pid == child.pid;
    }
    pollfd p{child.pidfd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

bool ChildStopped(const ChildProcess& child) {
    siginfo_t info{};
    return child.pid > 0 &&
           waitid(P_PID, static_cast<id_t>(child.pid), &info, WSTOPPED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == child.pid;
}

void KillChild(ChildProcess& child) {
    if (child.pid <= 0) return;
    kill(-child.pid, SIGKILL);
    child.killed = true;
}

// A program that ended by itself just before the kill keeps its own end.
ChildEnd ReapChild(ChildProcess& child) {
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (RunningGroup == child.pid) RunningGroup = 0;
    child.pid = -1;
    CloseFd(child.pidfd);
    if (!WIFSIGNALED(status)) return {WEXITSTATUS(status), 0, false};
    int signal = WTERMSIG(status);
    return {128 + signal, signal, child.killed && signal == SIGKILL};
}

// ---- Output and input ------------------------------------------------------------------

ssize_t ReadChildOutput(const ChildProcess& child, char* buf, size_t size) {
    if (child.master < 0) return -1;
    for (;;) {
        ssize_t n = read(child.master, buf, size);
        if (n > 0) return n;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        return -1; // EIO: the last writer has closed the slave
    }
}

size_t WriteChildInput(const ChildProcess& child, const char* data, size_t size) {
    if (child.master < 0) return 0;
    for (;;) {
        ssize_t n = write(child.master, data, size);
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) return 0;
    }
}

bool WaitChildOutput(const ChildProcess& child, int timeout_ms) {
    if (child.master < 0) return false;
    pollfd p{child.master, POLLIN, 0};
    return poll(&p, 1, timeout_ms) > 0;
}

void CloseChildTerminal(ChildProcess& child) { CloseFd(child.master); }

void KillRunningChild() {
    if (pid_t group = RunningGroup; group > 0) kill(-group, SIGKILL);
}

ChildProcess::~ChildProcess() {
    if (pid > 0) {
        KillChild(*this);
        ReapChild(*this);
    }
    CloseFd(pidfd);
    CloseFd(master);
}

} // namespace ternok
