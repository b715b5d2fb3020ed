// The help window: the keys, the menu items, the files (what Run and the
// commands that discard a text leave, where the tools must be, how one of
// one's own is checked) and the teaching language, on one screen. It is the
// largest window that fits: the version on its top border, the key prompt
// on its bottom border, the language in two columns.
#include <span>
#include <string_view>

#include "commands/commands.h"
#include "shared/cp866.h"
#include "ui/console.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace ternok {

namespace {

// A row of the window: one text across it, or (right not empty) two
// columns. A row of menu items names each item of `items` as "caption -
// help" from the menu's table, joined by ", ", and `left` follows them.
struct HelpLine {
    Colour color;
    std::string_view left;
    std::string_view right = {};
    std::span<const Command> items = {};
};

// The menu items by the rows they are told on; every item with a help line
// stands on one of them (checked below).
constexpr Command ItemsFirst[] = {Command::ReadMe, Command::New, Command::Exit};
constexpr Command ItemsOfFiles[] = {Command::Read, Command::Save};
constexpr Command ItemsOfTools[] = {Command::Compile, Command::Run};

// Top to bottom: editing keys and the menu, the menu items, the files (what
// a Run and a discarded text leave, where the tools must be and how one of
// one's own is checked), the language.
constexpr HelpLine HelpText[] = {
    {Black, "Enter разбивает строку, Backspace стирает символ слева или сливает строки."_cp},
    {Black, "Русские буквы не набираются: раскладку клавиатуры смените на латинскую."_cp},
    {Black, "В меню (TAB): стрелки - выбор, Enter - выполнить, TAB или Esc - к тексту."_cp},
    {Black, "Внизу рамки - столбец:строка; в сообщениях трансляторов сначала строка."_cp},
    {LightBlue, "."_cp, {}, ItemsFirst},
    {LightBlue, "; имя правят Backspace и символы в конце."_cp, {}, ItemsOfFiles},
    {LightBlue, "; Ctrl+C - остановить."_cp, {}, ItemsOfTools},
    {Red, "Что программа вывела, остается и в файле ИМЯ.com.out (первый 1 МиБ)."_cp},
    {Red, "Текст, стертый Новой, Чтением или Выходом без Записи, остается в ИМЯ.save"_cp},
    {Red, "(потом ИМЯ.save.1 ...): его открывает Чтение, как любой файл."_cp},
    {Red, "Трансляторы preproc.exe, scaner.exe, compiler.exe и примеры (Summa, Factor,"_cp},
    {Red, "Primes, Fibo, Nod .tnk) - в текущей папке; ее дает ternok-workspace ПАПКА."_cp},
    {Red, "Свой транслятор на месте эталонного сверяет с ним ternok-check (PHASES.md)."_cp},
    {Blue, "Программа: begin оператор; ... end"_cp, "Имена: латинские буквы, цифры и _,"_cp},
    {Blue, "Присваивание: x := выражение"_cp, "но не ключевые слова."_cp},
    {Blue, "output(выражение) + перевод строки"_cp, "; перед end, od, fi и else можно."_cp},
    {Blue, "Цикл: while условие do операторы od"_cp, "Ввода нет; and, or и not нет."_cp},
    {Blue, "Выбор: if условие then операторы"_cp, "Целые 64 бита, / отбрасывает дробь,"_cp},
    {Blue, "[else операторы] fi"_cp, "переменные вначале 0; до 500 лексем."_cp},
    {Blue, "Выражения: числа, имена, + - * /,"_cp, "Комментарий { ... }; регистр букв"_cp},
    {Blue, "унарный минус, ( )"_cp, "не важен. Сравнения: = <> < > <= >="_cp},
    {Blue, "Условие не берут в скобки: if (a < b) - ошибка, а if (a + 1) < b - верно."_cp},
};

// The window covers all 80 columns, so that none of the editor's frame
// stands beside it, and rows 1 to 24; the text goes on rows 2 to 23 between
// one blank column on each side of the frame.
constexpr int8_t HelpLength = 79, HelpWidth = 23;
constexpr int X1 = 40 - HelpLength / 2, Y1 = 12 - HelpWidth / 2;
constexpr int TextX = X1 + 2;
constexpr std::size_t TextWidth = HelpLength - 3;
// The right column begins two blanks after the widest left one.
constexpr std::size_t LeftWidth = 36;
constexpr int RightX = TextX + LeftWidth + 2;
constexpr std::size_t RightWidth = TextX + TextWidth - RightX;

constexpr int HelpLines = sizeof HelpText / sizeof HelpText[0];
static_assert(HelpLines <= HelpWidth - 1, "the help text no longer fits the window");

constexpr const MenuItem& Item(Command command) { return MenuItems[ItemOf(command)]; }

// The columns the menu items of a row take before its text.
constexpr std::size_t ItemsWidth(const HelpLine& line) {
    std::size_t width = 0;
    for (std::size_t k = 0; k < line.items.size(); ++k)
        width += (k ? 2 : 0) + std::string_view(Item(line.items[k]).caption).size() + 3 +
                 Item(line.items[k]).help.size();
    return width;
}

constexpr bool EveryLineFits() {
    for (const HelpLine& line : HelpText) {
        bool fits = line.right.empty() ? ItemsWidth(line) + line.left.size() <= TextWidth
                                       : line.left.size() <= LeftWidth &&
                                             line.right.size() <= RightWidth && line.items.empty();
        if (!fits) return false;
    }
    return true;
}
static_assert(EveryLineFits(), "a help line is wider than its place");

// Each item with a help line is told once, the others not at all.
constexpr bool EveryItemToldOnce() {
    for (const MenuItem& item : MenuItems) {
        int told = 0;
        for (const HelpLine& line : HelpText)
            for (Command command : line.items) told += command == item.command;
        if (told != (item.help.empty() ? 0 : 1)) return false;
    }
    return true;
}
static_assert(EveryItemToldOnce(), "a menu item with a help line is to stand on one row of Help");

void Print(std::string_view text) {
    con::cprintf("%.*s", static_cast<int>(text.size()), text.data());
}

void ShowLine(const HelpLine& line, int y) {
    con::textcolor(line.color);
    con::gotoxy(TextX, y);
    for (std::size_t k = 0; k < line.items.size(); ++k) {
        const MenuItem& item = Item(line.items[k]);
        con::cprintf("%s%s - ", k ? ", " : "", item.caption);
        Print(item.help);
    }
    Print(line.left);
    if (line.right.empty()) return;
    con::gotoxy(RightX, y);
    Print(line.right);
}

} // namespace

void PointHelp() {
    open_window(HelpLength, HelpWidth, " Помощь - Ternok " TERNOK_VERSION " "_cp);
    for (int i = 0; i < HelpLines; ++i) ShowLine(HelpText[i], Y1 + 1 + i);
    con::textcolor(White);
    center(static_cast<int16_t>(Y1 + HelpWidth), " Нажмите любую клавишу ... "_cp);
    KeyWait();
    close_window(HelpLength, HelpWidth);
}

} // namespace ternok
