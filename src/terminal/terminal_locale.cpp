#include "terminal/terminal_locale.h"

#include <langinfo.h>
#include <strings.h>

#include <climits>
#include <clocale>
#include <cwchar>
#include <optional>

#include "terminal/terminal_signals.h"
#include "terminal/terminfo.h"
#include "terminal/utf8_probe.h"

namespace ternok {

namespace {

// Long enough for a terminal on a slow link to answer, short enough that a
// terminal that never answers does not hold up the start noticeably.
constexpr int ProbeWaitMs = 200;

// UTF-8 locales that may exist; the first is built into current C libraries.
constexpr const char* Utf8Locales[] = {"C.UTF-8", "C.utf8", "en_US.UTF-8", "en_US.utf8"};

bool SwitchToUtf8Locale() {
    for (const char* name : Utf8Locales)
        if (std::setlocale(LC_CTYPE, name) && LocaleIsUtf8()) return true;
    std::setlocale(LC_CTYPE, "");
    return false;
}

// A signal while the terminal is asked leaves its second screen.
ProbeResult AskTerminal(const ProbeStrings& strings) {
    terminal_signals::SetRestoreBytes(strings.leave.data(), strings.leave.size());
    ProbeResult result = ProbeUtf8(0, 1, strings, ProbeWaitMs);
    terminal_signals::SetRestoreBytes("", 0);
    return result;
}

} // namespace

bool LocaleIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0;
}

bool LocaleShows(char32_t u) {
    if (u < 0x80) return u >= 0x20 && u < 0x7f;
    auto w = static_cast<wchar_t>(u);
    if (wcwidth(w) != 1) return false;
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    return std::wcrtomb(bytes, w, &state) != static_cast<std::size_t>(-1);
}

bool LocaleHasCyrillic() {
    for (char32_t u = U'А'; u <= U'я'; ++u)
        if (!LocaleShows(u)) return false;
    return true;
}

TerminalCharacters ChooseTerminalCharacters() {
    std::setlocale(LC_CTYPE, "");
    if (LocaleIsUtf8()) return {true, {}};
    if (LocaleHasCyrillic()) return {false, {}};
    std::optional<ProbeStrings> strings = ReadProbeStrings();
    if (!strings) return {false, {}};
    ProbeResult asked = AskTerminal(*strings);
    bool utf8 = asked.answer == ProbeAnswer::Utf8 && SwitchToUtf8Locale();
    return {utf8, asked.typed};
}

} // namespace ternok
