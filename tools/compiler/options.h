// The compiler's command line (common/arguments.h). The environment starts
// it with the executable's name as argv[0] and one argument of two blanks,
// which asks for nothing; by hand it takes --help, -S (--listing) and -O0.
#pragma once

namespace ternok::tools {

struct Options {
    bool listing = false; // -S: NAME.lst beside the executable
    bool plain = false;   // -O0: the plain code
};

// Answers --help and ends; ends with a usage error on any other argument.
Options ParseOptions(int argc, char** argv);

} // namespace ternok::tools
