#include "check/options.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace ternok::check {

const char* const Usage = R"(Usage: ternok-check [OPTION]... [DIR]

Checks the translator tools of your own in DIR (the current folder when none
is given) against the reference tools. Each of preproc.exe, scaner.exe and
compiler.exe that DIR holds runs between the reference's other phases, in a
scratch folder, on the built-in programs: the examples, a program for every
status, faults in the files, and random programs. What it writes is compared
with what the reference writes: Phase01.tmp and Phase02.tmp byte for byte,
and for the compiler the output and status of the program it makes.

  --seed N           the seed of the random programs (default 1)
  --count N          how many random programs (default 300)
  --timeout SECONDS  the time limit of each run (default 10)
  --jobs N           how many programs to try at once (default: one for each
                     processor, at most 4)
  --tools DIR        the reference tools in DIR instead of the installed ones
  --help             show this help
  --version          show the version

Exit status: 0 when every phase agrees on every program, 1 when one differs,
2 for a wrong command line or when there is nothing to check.
)";

namespace {

template <typename Number>
bool ParseNumber(std::string_view text, Number low, Number high, Number& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

bool TakesValue(std::string_view option) {
    return option == "--seed" || option == "--count" || option == "--timeout" ||
           option == "--jobs" || option == "--tools";
}

// False when `value` is not one the option takes.
bool SetValue(std::string_view option, std::string_view value, Options& options) {
    if (option == "--seed") return ParseNumber<uint64_t>(value, 0, UINT64_MAX, options.seed);
    if (option == "--count") return ParseNumber(value, 0, 100000, options.count);
    if (option == "--timeout") return ParseNumber(value, 1, 3600, options.seconds);
    if (option == "--jobs") return ParseNumber(value, 1, 16, options.jobs);
    options.tools = std::string(value);
    return true;
}

} // namespace

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
    Options options;
    std::vector<std::string_view> folders;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (options_end || arg == "-" || !arg.starts_with('-')) {
            folders.push_back(arg);
        } else if (arg == "--") {
            options_end = true;
        } else if (arg == "--help" || arg == "--version") {
            (arg == "--help" ? options.help : options.version) = true;
        } else if (!TakesValue(arg)) {
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        } else if (i + 1 == argc) {
            error = std::string(arg) + " needs a value";
            return std::nullopt;
        } else if (std::string_view value = argv[++i]; !SetValue(arg, value, options)) {
            error = "not a value for " + std::string(arg) + ": " + std::string(value);
            return std::nullopt;
        }
    }
    if (folders.size() > 1) {
        error = "only one folder can be checked at a time";
        return std::nullopt;
    }
    if (!folders.empty()) options.dir = std::string(folders.front());
    return options;
}

} // namespace ternok::check
