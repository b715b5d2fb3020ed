/*
 * Calls write in a loop, moving past whatever part each call accepted.
 */
#include "system/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace ternok {

void WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        // Zero stops it too: n would not shrink, and retrying could spin forever.
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

} // namespace ternok
