// Text between the files' CP866 and the terminal's UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace ternok::check {

// CP866 bytes of UTF-8 text: ASCII and the Russian letters ('?' for the rest).
std::string Cp866(std::string_view utf8);

// CP866 bytes as the terminal shows them, with every control byte written
// out as \xNN, so that a CR or a TAB in a line can be seen.
std::string Readable(std::string_view cp866);

// UTF-8 text (what a program or a tool printed) with control bytes as \xNN.
std::string ReadableUtf8(std::string_view utf8);

} // namespace ternok::check
