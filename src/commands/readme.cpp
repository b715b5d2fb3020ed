// The ReadMe window: what the program is, until a key.
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "shared/cp866.h"
#include "ui/console.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace ternok {

namespace {

// The usage note names the items of the menu but this one, in the bar's
// order: "Пункты: Новая, ..., Выход."
constexpr std::string_view ItemsOpening = "Пункты: "_cp;

constexpr std::size_t ItemsNoteWidth() {
    std::size_t width = ItemsOpening.size() + 1;
    for (int i = 0, named = 0; i < AmountPoint; ++i)
        if (MenuItems[i].command != Command::ReadMe)
            width += (named++ ? 2 : 0) + std::string_view(MenuItems[i].caption).size();
    return width;
}
// The box is 70 columns wide: a line of at most 69 stays inside its frame.
static_assert(ItemsNoteWidth() <= 69, "the menu items no longer fit the ReadMe window");

std::string ItemsNote() {
    std::string note(ItemsOpening);
    for (int i = 0, named = 0; i < AmountPoint; ++i) {
        if (MenuItems[i].command == Command::ReadMe) continue;
        if (named++) note += ", ";
        note += MenuItems[i].caption;
    }
    return note += '.';
}

} // namespace

void PointReadMe() {
    open_window(70, 13, " ReadMe! "_cp);
    con::textcolor(Red);
    center(8, "Ternok v1.2"_cp);
    con::textcolor(LightBlue);
    center(10, "Среда программирования на учебном языке: набор текста программы,"_cp);
    center(11, "запись и чтение файлов, компиляция трансляторами и запуск."_cp);
    con::textcolor(Black);
    center(13, "Ternok - это курсовая работа по дисципплине"_cp);
    center(14, "'Основы трансляции'"_cp);
    center(15, "TAB - вход в меню, стрелки - выбор пункта, Enter - выполнить его."_cp);
    center(16, ItemsNote().c_str());
    KeyWait();
    close_window(70, 13);
}

} // namespace ternok
