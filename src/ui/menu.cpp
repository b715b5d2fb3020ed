#include "ui/menu.h"

#include <cstring>

#include "shared/cp866.h"
#include "shared/file_names.h"
#include "ui/console.h"
#include "ui/draw.h"

namespace ternok {

// ---- Captions and position ------------------------------------------------

namespace {

struct Captions {
    char names[AmountPoint][12]{};
};

constexpr Captions MakeCaptions() {
    Captions c;
    const char* texts[AmountPoint] = {"ReadMe!"_cp,    "Новая"_cp,  "Чтение"_cp, "Запись"_cp,
                                      "Компиляция"_cp, "Запуск"_cp, "Помощь"_cp, "Выход"_cp};
    for (int i = 0; i < AmountPoint; ++i)
        for (int k = 0; k < 11 && texts[i][k]; ++k) c.names[i][k] = texts[i][k];
    return c;
}

constexpr Captions Menu = MakeCaptions();

} // namespace

const char (&PointName)[AmountPoint][12] = Menu.names;
uint8_t MenuPosition;

void ResetMenu() { MenuPosition = 0; }

// ---- Drawing the bar --------------------------------------------------------

void showmenu(int16_t pos) {
    int barcolor = pos == -1 ? 8 : 15;
    con::textcolor(barcolor);
    con::textbackground(0);
    int x = 4;
    for (int i = 0; i < AmountPoint; ++i) {
        con::gotoxy(x, 2);
        if (i == pos) {
            con::textbackground(15);
            con::textcolor(0);
            con::cprintf(" %s ", PointName[i]);
            con::textbackground(0);
            con::textcolor(barcolor);
        } else {
            con::cprintf(" %s ", PointName[i]);
        }
        x += static_cast<int>(std::strlen(PointName[i])) + 3;
    }
}

// ---- The menu visit -----------------------------------------------------------

namespace {

// Frames, title, file name and hint in the colours of one look of the screen.
void ShowLook(int textframe, int titleframe, const char* hint) {
    showframe(1, 4, 80, 23, textframe);
    showframe(1, 1, 80, 3, titleframe);
    con::textcolor(4);
    center(1, " Ternok "_cp);
    con::gotoxy(4, 4);
    con::cprintf(" %s ", ProgramFileName);
    showbottomline(hint);
}

} // namespace

int16_t workwithmenu() {
    int key = 0;
    ShowLook(8, 7, "TAB: редактирование"_cp);
    while (key != 27 && key != 9 && key != 13) {
        showmenu(MenuPosition);
        key = con::getch();
        if (key == 75 && MenuPosition > 0) --MenuPosition;
        if (key == 77 && MenuPosition < 7) ++MenuPosition;
    }
    showmenu(-1);
    ShowLook(7, 8, "TAB: вход в меню"_cp);
    return key == 13 ? MenuPosition : -1;
}

} // namespace ternok
