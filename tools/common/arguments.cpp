/*
 * Goes through the arguments in order, skipping blanks and setting flags, until the first --help
 * or unknown argument ends the process. Callers therefore get control back only when every
 * argument was accepted. An unknown one passes through Shown before it is printed.
 */
#include "common/arguments.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/status.h"

namespace ternok::tools {

namespace {

// True for an empty argument too.
bool IsBlanks(std::string_view arg) { return arg.find_first_not_of(' ') == std::string_view::npos; }

// The argument as the usage line shows it: at most 40 bytes, control bytes
// as '?'.
std::string Shown(std::string_view arg) {
    std::string shown(arg.substr(0, 40));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    // A UTF-8 character cut at the end goes whole.
    size_t start = shown.size();
    while (start > 0 && (shown[start - 1] & 0xC0) == 0x80) --start;
    // With one ASCII byte and then two-byte letters, byte 40 is a lone lead byte: length is 2 but
    // one byte is left, so 39 remain.
    if (start > 0 && (shown[start - 1] & 0x80)) {
        auto lead = static_cast<unsigned char>(shown[start - 1]);
        size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (shown.size() - (start - 1) < length) shown.resize(start - 1);
    }
    return shown;
}

} // namespace

void ReadArguments(int argc, char** argv, std::string_view tool, std::string_view help,
                   std::initializer_list<Flag> flags) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (IsBlanks(arg)) continue;
        if (arg == "--help") {
            std::fwrite(help.data(), 1, help.size(), stdout);
            std::exit(0);
        }
        bool known = false;
        // No break after a match: entries that share a spelling are all set.
        for (const Flag& flag : flags) {
            if (arg != flag.spelling) continue;
            *flag.set = true;
            known = true;
        }
        if (known) continue;
        // The precision bounds the print, as a string_view need not end in a zero byte.
        std::printf("\nНеизвестный параметр %s: %.*s --help\n", Shown(arg).c_str(),
                    static_cast<int>(tool.size()), tool.data());
        std::exit(UsageStatus);
    }
}

} // namespace ternok::tools
