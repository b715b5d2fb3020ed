// The character set the terminal is written in, settled once before ncurses
// starts: the locale's own when it says UTF-8 or has the Cyrillic letters;
// otherwise the terminal is asked whether it takes UTF-8, and if it does the
// character type becomes a UTF-8 locale, so ncursesw writes UTF-8.
#pragma once

#include <string>

namespace ternok {

struct TerminalCharacters {
    bool utf8 = false; // the terminal takes UTF-8 and LC_CTYPE says so
    std::string typed; // keys that arrived while the terminal was asked
};

// Sets LC_CTYPE from the environment and, where the locale leaves it open,
// asks the terminal on standard input and output.
TerminalCharacters ChooseTerminalCharacters();

// What the character type in force says.
bool LocaleIsUtf8();
// The locale can write u as one character of one column.
bool LocaleShows(char32_t u);
// It can write every Cyrillic letter of the screens.
bool LocaleHasCyrillic();

} // namespace ternok
