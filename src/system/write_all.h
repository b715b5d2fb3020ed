// Writing all of a buffer to a descriptor, through short writes and
// interruptions. Async-signal-safe: signal handlers use it too.
#pragma once

#include <cstddef>

namespace ternok {

// Gives up quietly on an error: whoever writes has nothing better to do.
void WriteAll(int fd, const char* p, std::size_t n);

} // namespace ternok
