#include "report/closing.h"

#include "ui/console.h"

namespace ternok {

void ShowClosing(Colour color, const char* message, const char* prompt) {
    con::textcolor(color);
    con::printf("\n\n");
    con::cprintf("%s", message);
    con::printf("\n");
    con::cprintf("%s", prompt);
    KeyWait();
}

} // namespace ternok
