#include "editor/screen.h"

#include "editor/grid.h"
#include "shared/cp866.h"
#include "shared/file_names.h"
#include "ui/console.h"
#include "ui/draw.h"
#include "ui/menu.h"

namespace ternok {

void showscreen() {
    con::textbackground(0);
    con::clrscr();
    fillwindow(1, 1, 80, 3, 0);
    showframe(1, 1, 80, 3, 8);
    con::textcolor(4);
    center(1, " Ternok "_cp);
    fillwindow(1, 4, 80, 23, 0);
    showframe(1, 4, 80, 23, 7);
    con::textcolor(4);
    con::gotoxy(4, 4);
    con::cprintf(" %s ", ProgramFileName);
    showbottomline("TAB: вход в меню"_cp);
    showmenu(-1);
    showprogramtext();
}

void showprogramtext() {
    con::textbackground(0);
    con::textcolor(3);
    for (unsigned r = 0; r < MaxY; ++r) {
        con::gotoxy(ZeroX, ZeroY + r);
        for (unsigned c = 0; c < MaxX; ++c) con::putch(Cell866(NumberFirstLine + r, c));
    }
}

} // namespace ternok
