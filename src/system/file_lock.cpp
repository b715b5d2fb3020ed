#include "system/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace ternok {

namespace {

// How often a lock that another holds is asked for again.
constexpr int RetryMs = 5;

} // namespace

// Read-only is enough for the lock, and lets every user of a shared folder
// open a lock file that another created.
int FileLock::Take(const char* path, int timeout_ms) {
    Release();
    fd_ = open(path, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd_ < 0) return errno;
    // The limit is kept by the clock, not by counting the retries: on a
    // loaded machine each sleep takes longer than asked for.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return 0;
        int error = errno;
        if ((error != EWOULDBLOCK && error != EINTR) ||
            std::chrono::steady_clock::now() >= deadline) {
            Release();
            return error == EINTR ? EWOULDBLOCK : error;
        }
        usleep(RetryMs * 1000);
    }
}

void FileLock::Release() {
    if (fd_ < 0) return;
    int saved = errno;
    close(fd_); // the lock goes with the last descriptor of the open file
    fd_ = -1;
    errno = saved;
}

FileLock::~FileLock() { Release(); }

bool LocksUnsupported(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL;
}

} // namespace ternok
