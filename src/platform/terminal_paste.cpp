#include "platform/terminal_paste.h"

#include <unistd.h>

#include <cerrno>

namespace ternok::terminal_paste {

void Switch(bool on) {
    std::string_view bytes = on ? OnBytes : OffBytes;
    while (!bytes.empty()) {
        ssize_t n = write(1, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // a terminal gone away: nothing left to switch
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace ternok::terminal_paste
