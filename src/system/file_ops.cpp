/*
 * Sends file calls through a replaceable table of function pointers that starts out as the real
 * system calls. The write loop goes through the table too, so a substituted write takes effect
 * there as well.
 */
#include "system/file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace ternok {

namespace {

int SysOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int SysAccess(const char* path, int mode) { return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS); }

constexpr FileOps RealFiles{SysOpen, ::read,   ::write,  ::fsync,   ::fchmod,
                            ::close, ::rename, ::unlink, SysAccess, ::lseek};

} // namespace

FileOps Files = RealFiles;

void ResetFileOps() { Files = RealFiles; }

bool WriteAllBytes(int fd, const uint8_t* bytes, std::size_t n) {
    while (n > 0) {
        ssize_t done = Files.write(fd, bytes, n);
        if (done < 0 && errno == EINTR) continue;
        // A write that takes 0 bytes counts as a failure, since repeating it might never end.
        if (done <= 0) return false;
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

} // namespace ternok
