/*
 * Looks up terminfo strings by name and copies them out without padding, for ncurses' terminal or
 * one set up briefly here.
 */
#include "terminal/terminfo.h"

#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace ternok {

const char* RawCapability(const char* name) {
    const char* s = tigetstr(name);
    // tigetstr gives -1 for a name that is no string capability, and null for an absent one.
    return s == reinterpret_cast<const char*>(-1) ? nullptr : s;
}

bool HasCapability(const char* name) { return RawCapability(name) != nullptr; }

std::string Unpadded(const char* s) {
    std::string out;
    for (; s != nullptr && *s; ++s) {
        if (s[0] == '$' && s[1] == '<') {
            while (*s && *s != '>') ++s;
            // An unclosed "$<" drops the rest; otherwise the loop steps past '>', so "a$<5>b"
            // gives "ab".
            if (!*s) break;
            continue;
        }
        out += *s;
    }
    return out;
}

void AppendCapability(std::string& out, const char* name) { out += Unpadded(RawCapability(name)); }

std::optional<ProbeStrings> ReadProbeStrings() {
    int error = 0;
    // Given an error pointer, setupterm returns on failure instead of ending the program.
    if (setupterm(nullptr, 1, &error) != OK) return std::nullopt;
    std::optional<ProbeStrings> strings;
    if (HasCapability("cup")) {
        strings.emplace();
        AppendCapability(strings->enter, "smcup");
        AppendCapability(strings->leave, "rmcup");
        AppendCapability(strings->request, "u7");
        if (strings->request.empty()) strings->request = "\x1b[6n"; // the standard form
    }
    // The strings are copies, so they outlive the entry freed here.
    del_curterm(cur_term);
    return strings;
}

} // namespace ternok
