// The menu bar on row 2: one caption for each command, inactive in dark
// grey while the user edits, active with one item highlighted while it has
// the keyboard.
//
// In: the keys of a visit (workwithmenu). Out: the item chosen, which the
// main loop turns into its command (app/mainloop.cpp), and the bar drawn in
// either look (showmenu). The table MenuItems is the menu: how many items
// there are, where each stands, what the loop runs and what Help says of
// it all come from it.
#pragma once

#include <cstdint>
#include <string_view>

#include "shared/cp866.h"

namespace ternok {

// ---- The items ------------------------------------------------------------

// What an item runs: the main loop has a command for each.
enum class Command : uint8_t { ReadMe, New, Read, Save, Compile, Run, Help, Exit };

struct MenuItem {
    Command command;
    const char* caption;   // CP866, at most 11 bytes
    std::string_view help; // what Help says it does after "caption - "; empty: Help leaves it out
};

// The bar, left to right.
constexpr MenuItem MenuItems[] = {
    {Command::ReadMe, "ReadMe!"_cp, "о программе"_cp},
    {Command::New, "Новая"_cp, "пустой текст Zero.tnk"_cp},
    {Command::Read, "Чтение"_cp, "из файла"_cp},
    {Command::Save, "Запись"_cp, "в файл"_cp},
    {Command::Compile, "Компиляция"_cp, "перевести текст"_cp},
    {Command::Run, "Запуск"_cp, "выполнить"_cp},
    {Command::Help, "Помощь"_cp, {}},
    {Command::Exit, "Выход"_cp, "конец работы"_cp},
};

constexpr int AmountPoint = sizeof MenuItems / sizeof MenuItems[0];

// The item that runs `command`.
constexpr int ItemOf(Command command) {
    for (int i = 0; i < AmountPoint; ++i)
        if (MenuItems[i].command == command) return i;
    return -1;
}

// ---- Where the items stand ------------------------------------------------

struct ItemColumns {
    int first, last; // the highlight: a blank, the caption, a blank
};

// Each item takes its caption's length and two columns; one column is left
// unwritten between items, and the first begins on column 4.
constexpr ItemColumns MenuItemColumns(int item) {
    int x = 4;
    for (int i = 0; i < item; ++i)
        x += static_cast<int>(std::string_view(MenuItems[i].caption).size()) + 3;
    return {x, x + static_cast<int>(std::string_view(MenuItems[item].caption).size()) + 1};
}
static_assert(MenuItemColumns(AmountPoint - 1).last <= 79, "the menu bar is wider than its frame");

// ---- State and drawing ----------------------------------------------------

extern const char (&PointName)[AmountPoint][12]; // the captions, NUL-padded
extern uint8_t MenuPosition; // the highlighted item; kept from one visit to the next

void ResetMenu();

// Draws the bar: pos 0 to AmountPoint - 1 active with that item
// highlighted, -1 inactive.
void showmenu(int16_t pos);

// Lets the user pick an item: returns it on Enter, -1 on TAB or Esc.
int16_t workwithmenu();

} // namespace ternok
