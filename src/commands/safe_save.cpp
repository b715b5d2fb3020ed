#include "commands/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "system/file_ops.h"
#include "system/replace_file.h"

namespace ternok {

// ---- Names ----------------------------------------------------------------------

namespace {

// Up to and including the last '/', or empty for a name in the current
// directory.
std::string DirOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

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

} // namespace

bool WriteFileSafely(const char* name, const uint8_t* bytes, std::size_t n) {
    std::string target = name;
    if (target.empty() || !FollowLinks(target)) return false;
    struct stat st;
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return WriteInPlace(target, bytes, n);
    if (exists && Files.access(target.c_str(), W_OK) != 0) return false;
    int mode = exists ? static_cast<int>(st.st_mode & 07777) : -1;
    return ReplaceFile(target.c_str(), bytes, n, {.mode = mode, .sync = true});
}

bool IsCharacterDevice(const char* name) {
    struct stat st;
    return ::stat(name, &st) == 0 && S_ISCHR(st.st_mode);
}

bool IsRegularFile(const char* name) {
    struct stat st;
    return ::stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace ternok
