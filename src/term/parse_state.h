// Where a parser of terminal output stands between two bytes: the states
// that the output filter and the mirror of libvterm's parser both follow.
#pragma once

#include <cstdint>

namespace ternok {

enum class ParseState : uint8_t {
    Normal,
    Escape,
    CsiLeader,
    CsiArgs,
    CsiIntermediate,
    String,
    StringEscape, // an ESC inside a string
};

} // namespace ternok
