// The program text file: rows 0 up to the last non-blank row, each as its
// 78 cells followed by LF and then CR. The reader also takes CR LF, LF CR,
// LF-only and CR-only files, tabs, control bytes and long lines, and maps
// them into the grid.
//
// The file code reaches the system through FileOps, so tests can make any
// one call fail.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "editor/grid.h"
#include "editor/text_image.h"

namespace ternok {

// ---- Reading ------------------------------------------------------------------

// Fills a grid from the bytes of a file, in as many pieces as they come.
struct TextLoader {
    uint8_t* grid; // MAX x MaxX cells, blanked by StartLoading
    unsigned row = 0, col = 0;
    bool overflow = false; // a byte came with every row already filled
};

void StartLoading(TextLoader& loader, uint8_t* grid);
// False once the text no longer fits: the rest is not loaded.
bool LoadBytes(TextLoader& loader, const uint8_t* bytes, std::size_t n);

// ---- The system calls behind the file code -----------------------------------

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
