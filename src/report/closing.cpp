/*
 * Sets the colour once, so message and prompt share it, then blocks in KeyWait.
 */
#include "report/closing.h"

#include "ui/console.h"

namespace ternok {

void ShowClosing(const Closing& closing) {
    con::textcolor(closing.color);
    con::printf("\n\n");
    con::cprintf("%s", closing.message);
    con::printf("\n");
    con::cprintf("%s", closing.prompt);
    KeyWait();
}

} // namespace ternok
