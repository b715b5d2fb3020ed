/*
 * Draws the editor in layers: cleared screen, two frames, the title and file name over their top
 * borders, then the menu and visible grid rows.
 */
#include "editor/screen.h"

#include "editor/grid.h"
#include "shared/cp866.h"
#include "shared/file_names.h"
#include "ui/console.h"
#include "ui/draw.h"
#include "ui/menu.h"

namespace ternok {

void showscreen() {
    con::textbackground(Black);
    con::clrscr();
    fillwindow(1, 1, 80, 3, Black);
    showframe(1, 1, 80, 3, DarkGrey);
    con::textcolor(Red);
    center(1, " Ternok "_cp);
    fillwindow(1, 4, 80, 23, Black);
    showframe(1, 4, 80, 23, LightGrey);
    con::textcolor(Red);
    con::gotoxy(4, 4);
    con::cprintf(" %s ", ProgramFileName);
    showbottomline("TAB: вход в меню"_cp);
    showmenu(-1);
    // Comes last so that the text's colours stay in force for the key handlers.
    showprogramtext();
}

void showprogramtext() {
    con::textbackground(TextBackground);
    con::textcolor(TextColour);
    for (unsigned r = 0; r < MaxY; ++r) {
        con::gotoxy(ZeroX, ZeroY + r);
        // NumberFirstLine is at most 90, so the last row read is 90 + 17 = 107, which is MAX - 1.
        for (unsigned c = 0; c < MaxX; ++c) con::putch(Cell866(NumberFirstLine + r, c));
    }
}

} // namespace ternok
