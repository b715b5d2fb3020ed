// The command line of ternok-check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ternok::check {

struct Options {
    std::string dir = ".";            // the student's tools
    std::optional<std::string> tools; // the reference's, when not the installed ones
    uint64_t seed = 1;
    int count = 300;  // random programs
    int seconds = 10; // the time limit of one run
    int jobs = 0;     // programs tried at once; 0: one a processor, at most four
    bool help = false, version = false;
};

// Nothing, with `error` set, for a command line that is not one.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

extern const char* const Usage;

} // namespace ternok::check
