#include "commands/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/file_ops.h"

namespace ternok {

// ---- Names ----------------------------------------------------------------------

namespace {

// Up to and including the last '/', or empty for a name in the current
// directory.
std::string DirOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseOf(const std::string& path) { return path.substr(DirOf(path).size()); }

// Replaces `path` by the file its chain of symbolic links ends at (which
// may not exist yet). False for a chain too long or unreadable.
bool FollowLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        char link[PATH_MAX];
        ssize_t n = ::readlink(path.c_str(), link, sizeof link);
        if (n <= 0 || n == static_cast<ssize_t>(sizeof link)) return false;
        std::string to(link, static_cast<std::size_t>(n));
        path = to[0] == '/' ? to : DirOf(path) + to;
    }
    return false;
}

// A hidden name beside the target, so the rename stays on one file system.
std::string TempName(const std::string& target, int attempt) {
    return DirOf(target) + "." + BaseOf(target) + ".ternok-" + std::to_string(::getpid()) + "-" +
           std::to_string(attempt);
}

// ---- Writing ----------------------------------------------------------------------

// A device or a FIFO is written as it is. Opening without waiting, so a FIFO
// that nobody reads is a failure rather than a hang.
bool WriteInPlace(const std::string& target, const uint8_t* bytes, std::size_t n) {
    int fd = Files.open(target.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    bool ok = WriteAllBytes(fd, bytes, n);
    return Files.close(fd) == 0 && ok;
}

// The temporary file of a save under way, so that a signal ending the
// program in the middle of it can remove it. Its name goes here before the
// file is created: a signal right after the creation still finds it.
char UnfinishedTemp[PATH_MAX];

// The first byte last: until it is in place the handler sees no name, and
// never half of one.
void RecordTemp(const std::string& temp) {
    std::memcpy(UnfinishedTemp + 1, temp.c_str() + 1, temp.size());
    std::atomic_signal_fence(std::memory_order_release);
    UnfinishedTemp[0] = temp[0];
}

int CreateTemp(const std::string& target, mode_t mode, std::string& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = TempName(target, attempt);
        if (temp.size() >= sizeof UnfinishedTemp) return -1;
        RecordTemp(temp);
        int fd = Files.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        UnfinishedTemp[0] = '\0'; // not ours: never to be removed
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// `old` is the file being replaced, or nullptr for a new one, which gets
// the usual bits of a created file (0666 less the umask).
bool ReplaceByRename(const std::string& target, const struct stat* old, const uint8_t* bytes,
                     std::size_t n) {
    std::string temp;
    int fd = CreateTemp(target, old ? 0600 : 0666, temp);
    if (fd < 0) return false;
    bool ok = (!old || Files.fchmod(fd, old->st_mode & 07777) == 0) &&
              WriteAllBytes(fd, bytes, n) && Files.fsync(fd) == 0;
    if (Files.close(fd) != 0) ok = false;
    if (ok && Files.rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) Files.unlink(temp.c_str());
    UnfinishedTemp[0] = '\0';
    return ok;
}

} // namespace

bool WriteFileSafely(const char* name, const uint8_t* bytes, std::size_t n) {
    std::string target = name;
    if (target.empty() || !FollowLinks(target)) return false;
    struct stat st;
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return WriteInPlace(target, bytes, n);
    if (exists && Files.access(target.c_str(), W_OK) != 0) return false;
    return ReplaceByRename(target, exists ? &st : nullptr, bytes, n);
}

bool IsCharacterDevice(const char* name) {
    struct stat st;
    return ::stat(name, &st) == 0 && S_ISCHR(st.st_mode);
}

void RemoveUnfinishedTemp() {
    if (UnfinishedTemp[0] != '\0') ::unlink(UnfinishedTemp);
}

} // namespace ternok
