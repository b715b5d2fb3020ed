// What the scanner says of a character of a text saved in UTF-8 by another
// editor: each such character is two or three bytes, which the text, taken
// as CP866, shows as box drawings and letters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ternok::tools {

// The advice for the UTF-8 character whose first byte is line[pos], or
// nothing when the bytes there are not one. `text_start`: the character
// stands at row 1, column 1, where another editor puts its UTF-8 mark.
std::optional<std::string> Utf8Character(std::string_view line, size_t pos, bool text_start);

} // namespace ternok::tools
