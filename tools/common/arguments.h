// A tool's command line. The environment passes blanks ("  "), which ask
// for nothing; run by hand, a tool takes --help and its own options.
// Anything else is a usage error: a line naming it and the status
// UsageStatus, before any file is read or written.
#pragma once

#include <initializer_list>
#include <string_view>

namespace ternok::tools {

// An option that sets a flag, in one of its spellings.
struct Flag {
    std::string_view spelling;
    bool* set;
};

// Answers --help with `help` and ends with 0; ends with UsageStatus on an
// argument that is neither blanks nor one of `flags`. argv[0] is the tool's
// name (the compiler's: the executable's, as the environment starts it).
void ReadArguments(int argc, char** argv, std::string_view tool, std::string_view help,
                   std::initializer_list<Flag> flags = {});

} // namespace ternok::tools
