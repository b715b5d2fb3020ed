#include "ui/menu.h"

#include <cstring>

#include "shared/cp866.h"
#include "shared/file_names.h"
#include "shared/key_codes.h"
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
    Colour barcolor = pos == -1 ? DarkGrey : White;
    con::textcolor(barcolor);
    con::textbackground(Black);
    int x = 4;
    for (int i = 0; i < AmountPoint; ++i) {
        con::gotoxy(x, 2);
        if (i == pos) {
            con::textbackground(White); // shows light grey
            con::textcolor(Black);
            con::cprintf(" %s ", PointName[i]);
            con::textbackground(Black);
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
void ShowLook(Colour textframe, Colour titleframe, const char* hint) {
    showframe(1, 4, 80, 23, textframe);
    showframe(1, 1, 80, 3, titleframe);
    con::textcolor(Red);
    center(1, " Ternok "_cp);
    con::gotoxy(4, 4);
    con::cprintf(" %s ", ProgramFileName);
    showbottomline(hint);
}

} // namespace

// Each code is looked at alone: the scan codes of Left and Right move the
// highlight whether a 0 came before them (the arrows) or not (K and M).
int16_t workwithmenu() {
    int key = 0;
    ShowLook(DarkGrey, LightGrey, "TAB: редактирование"_cp);
    while (key != ascii::Escape && key != ascii::Tab && key != ascii::Enter) {
        showmenu(MenuPosition);
        key = con::getch();
        if (key == scan::Left && MenuPosition > 0) --MenuPosition;
        if (key == scan::Right && MenuPosition < 7) ++MenuPosition;
    }
    showmenu(-1);
    ShowLook(LightGrey, DarkGrey, "TAB: вход в меню"_cp);
    return key == ascii::Enter ? MenuPosition : -1;
}

} // namespace ternok
