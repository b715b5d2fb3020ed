#include "commands/textfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ternok {

// ---- Reading ------------------------------------------------------------------

namespace {

void NextRow(TextLoader& t) {
    t.col = 0;
    ++t.row;
}

// A line end (CR or LF alike) ends a row only when the row holds something,
// so empty lines, the second byte of CR LF or LF CR, and the line end after
// a row of exactly 78 characters add no blank row.
bool LoadByte(TextLoader& t, uint8_t sym) {
    if (sym == '\t') sym = ' ';
    if (sym == '\r' || sym == '\n') {
        if (t.col != 0) NextRow(t);
        return true;
    }
    if (sym < ' ') return true;
    if (t.row >= MAX) {
        t.overflow = true;
        return false;
    }
    t.grid[t.row * MaxX + t.col] = sym;
    if (++t.col == MaxX) NextRow(t);
    return true;
}

} // namespace

void StartLoading(TextLoader& loader, uint8_t* grid) {
    loader = TextLoader{grid};
    std::memset(grid, ' ', MAX * MaxX);
}

bool LoadBytes(TextLoader& loader, const uint8_t* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!LoadByte(loader, bytes[i])) return false;
    return true;
}

// ---- The system calls behind the file code -----------------------------------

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
        if (done <= 0) return false;
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

} // namespace ternok
