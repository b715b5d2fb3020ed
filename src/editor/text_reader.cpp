#include "editor/text_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "system/file_ops.h"

namespace ternok {

// ---- Opening --------------------------------------------------------------------

// The name is looked at before the open, so that no device is ever opened,
// and the descriptor after it, in case the name changed in between.
int OpenTextFile(const char* name) {
    struct stat st;
    if (::stat(name, &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) return errno = EINVAL, -1;
    int fd = Files.open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Files.close(fd);
        return errno = EINVAL, -1;
    }
    return fd;
}

// ---- Reading --------------------------------------------------------------------

namespace {

// The first byte at or after p that is not zero, or end; a word at a time.
const uint8_t* SkipZeros(const uint8_t* p, const uint8_t* end) {
    while (p < end && (reinterpret_cast<uintptr_t>(p) & 7) != 0 && *p == 0) ++p;
    if (p < end && *p != 0) return p;
    while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (word != 0) break;
        p += 8;
    }
    while (p < end && *p == 0) ++p;
    return p;
}

// The stretches between runs of zero bytes; false once the text no longer
// fits.
bool LoadData(TextLoader& loader, const uint8_t* p, std::size_t n) {
    const uint8_t* end = p + n;
    while ((p = SkipZeros(p, end)) < end) {
        auto zero =
            static_cast<const uint8_t*>(std::memchr(p, 0, static_cast<std::size_t>(end - p)));
        const uint8_t* stop = zero ? zero : end;
        if (!LoadBytes(loader, p, static_cast<std::size_t>(stop - p))) return false;
        p = stop;
    }
    return true;
}

enum class Reading { On, Done, Failed };

// Reads from `at` up to `end` (or the end of the file).
Reading ReadStretch(int fd, off_t at, off_t end, TextLoader& loader) {
    static uint8_t block[256 * 1024];
    while (at < end) {
        std::size_t want = static_cast<std::size_t>(std::min<off_t>(end - at, sizeof block));
        ssize_t n = Files.read(fd, block, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Reading::Failed;
        if (n == 0) return Reading::Done;
        if (!LoadData(loader, block, static_cast<std::size_t>(n))) return Reading::Done;
        at += n;
    }
    return Reading::On;
}

} // namespace

// Where the file system cannot tell the holes, the file is one stretch of
// data from where reading stands to its end.
bool ReadTextFile(int fd, TextLoader& loader) {
    for (off_t at = 0;;) {
        off_t data = Files.lseek(fd, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO) return true; // nothing but a hole is left
        off_t end = data < 0 ? -1 : Files.lseek(fd, data, SEEK_HOLE);
        if (data < 0 || end < 0) {
            data = at;
            end = std::numeric_limits<off_t>::max();
        }
        if (Files.lseek(fd, data, SEEK_SET) < 0) return false;
        Reading r = ReadStretch(fd, data, end, loader);
        if (r != Reading::On) return r == Reading::Done;
        at = end;
    }
}

} // namespace ternok
