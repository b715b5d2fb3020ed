// The system calls behind the file code (Read, Save, the emergency save,
// Compile's files for the tools), so that tests can make any one of them
// fail.
//
// system/ is the operating system as the layers use it: files (this seam,
// a file put whole under its name, the lock of Compile's files, whole
// writes) and a program on a pseudo-terminal. In: names, bytes, argument
// vectors. Out: descriptors, bytes read, statuses, and errno for what
// failed; nothing of it draws.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace ternok {

struct FileOps {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buf, std::size_t n);
    ssize_t (*write)(int fd, const void* buf, std::size_t n);
    int (*fsync)(int fd);
    int (*fchmod)(int fd, mode_t mode);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
    int (*access)(const char* path, int mode); // with the effective user and group
    off_t (*lseek)(int fd, off_t offset, int whence);
};

extern FileOps Files;

// Writes all n bytes through Files.write, again after a short write or an
// interruption. False on a failure. Async-signal-safe.
bool WriteAllBytes(int fd, const uint8_t* bytes, std::size_t n);

// Back to the real system calls.
void ResetFileOps();

} // namespace ternok
