#include "ui/menu.h"

#include <string_view>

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
    for (int i = 0; i < AmountPoint; ++i)
        for (int k = 0; k < 11 && MenuItems[i].caption[k]; ++k)
            c.names[i][k] = MenuItems[i].caption[k];
    return c;
}

constexpr bool CaptionsFit() {
    for (const MenuItem& item : MenuItems)
        if (std::string_view(item.caption).size() > 11) return false;
    return true;
}
static_assert(CaptionsFit(), "a caption longer than 11 bytes");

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
    for (int i = 0; i < AmountPoint; ++i) {
        con::gotoxy(MenuItemColumns(i).first, 2);
        if (i == pos) {
            con::textbackground(White); // shows light grey
            con::textcolor(Black);
            con::cprintf(" %s ", PointName[i]);
            con::textbackground(Black);
            con::textcolor(barcolor);
        } else {
            con::cprintf(" %s ", PointName[i]);
        }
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
        if (key == scan::Right && MenuPosition < AmountPoint - 1) ++MenuPosition;
    }
    showmenu(-1);
    ShowLook(LightGrey, DarkGrey, "TAB: вход в меню"_cp);
    return key == ascii::Enter ? MenuPosition : -1;
}

} // namespace ternok
