// The help window: the editing and menu keys, what each menu item does and
// where the files must be. Its size follows the table.
#include <cstring>

#include "commands/commands.h"
#include "platform/cp866.h"
#include "ui/console.h"
#include "ui/draw.h"
#include "ui/window.h"

namespace ternok {

namespace {

struct HelpLine {
    int color;
    const char* text;
};

// The whole content of the window, top to bottom: keys, menu items, where
// the files must be, and a summary of the teaching language.
const HelpLine HelpText[] = {
    {0, "Символы (коды 32-127) вставляются у курсора, стрелки двигают курсор."_cp},
    {0, "Enter - разбить строку, Backspace - удалить символ слева от курсора"_cp},
    {0, "или присоединить строку к предыдущей. TAB - перейти в меню."_cp},
    {0, "В меню: стрелки влево и вправо - выбор пункта, Enter - выполнить,"_cp},
    {0, "TAB или Esc - вернуться к тексту."_cp},
    {9, "ReadMe! - о программе.  Новая - пустой текст с именем Zero.tnk."_cp},
    {9, "Чтение - загрузить текст из файла.  Запись - сохранить текст в файл."_cp},
    {9, "Компиляция - перевести текст трансляторами.  Запуск - выполнить"_cp},
    {9, "скомпилированную программу.  Помощь - эта справка.  Выход - конец."_cp},
    {4, "Файл программы и трансляторы preproc.exe, scaner.exe и compiler.exe"_cp},
    {4, "должны находиться в текущем каталоге."_cp},
    {1, "Программа: begin операторы end, операторы через ;"_cp},
    {1, "Присваивание: x := выражение   Вывод: output(выражение)"_cp},
    {1, "Цикл: while условие do операторы od"_cp},
    {1, "Выбор: if условие then операторы [else операторы] fi"_cp},
    {1, "Условие: выражение = <> < > <= >= выражение"_cp},
    {1, "Выражения: числа, имена, + - * /, унарный минус, ( )"_cp},
    {1, "Целые 64 бита, / отбрасывает дробь, переменные вначале 0"_cp},
    {1, "Комментарий { ... }; регистр букв не важен; до 500 лексем"_cp},
};

constexpr int HelpLines = sizeof HelpText / sizeof HelpText[0];

// Above and below the lines: the title border, a blank row, then a blank
// row, the key prompt and the bottom border. A window of width 23 is the
// tallest that stays on the screen.
constexpr int HelpWidth = HelpLines + 4;
static_assert(HelpWidth <= 23, "the help text no longer fits the screen");

// Three columns of margin on the left, at least two on the right; the
// widest window that stays on the screen has length 78.
constexpr int MaxHelpText = 72;

int HelpLength() {
    int widest = 0;
    for (const HelpLine& line : HelpText) {
        int n = static_cast<int>(std::strlen(line.text));
        if (n > widest) widest = n;
    }
    return (widest > MaxHelpText ? MaxHelpText : widest) + 6;
}

} // namespace

void PointHelp() {
    int8_t length = static_cast<int8_t>(HelpLength());
    int y1 = 12 - HelpWidth / 2, x1 = 40 - length / 2;
    open_window(length, HelpWidth, " Помощь "_cp);
    for (int i = 0; i < HelpLines; ++i) {
        con::textcolor(HelpText[i].color);
        con::gotoxy(x1 + 3, y1 + 2 + i);
        con::cprintf("%.*s", MaxHelpText, HelpText[i].text);
    }
    con::textcolor(0);
    center(static_cast<int16_t>(y1 + HelpWidth - 1), "Нажмите любую клавишу ..."_cp);
    KeyWait();
    close_window(length, HelpWidth);
}

} // namespace ternok
