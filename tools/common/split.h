// Cutting text into lines, or into the fields of a line, without copying.
#pragma once

#include <string_view>

namespace ternok::tools {

// Splits off the text up to `sep`; the rest, after it, stays in `data`.
// Without a `sep` the whole text is taken.
inline std::string_view TakeUntil(std::string_view& data, char sep) {
    std::size_t end = data.find(sep);
    std::string_view head = data.substr(0, end);
    data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
    return head;
}

} // namespace ternok::tools
