// The two windows that only show something and wait: ReadMe and Exit.
#include "commands/commands.h"
#include "editor/grid.h"
#include "platform/cp866.h"
#include "ui/console.h"
#include "ui/draw.h"
#include "ui/window.h"

namespace ternok {

void PointReadMe() {
    open_window(70, 13, " ReadMe! "_cp);
    con::textcolor(4);
    center(8, "Ternok v1.2"_cp);
    con::textcolor(9);
    center(10, "Среда программирования на учебном языке: набор текста программы,"_cp);
    center(11, "запись и чтение файлов, компиляция трансляторами и запуск."_cp);
    con::textcolor(0);
    center(13, "Ternok - это курсовая работа по дисципплине"_cp);
    center(14, "'Основы трансляции'"_cp);
    center(15, "TAB - вход в меню, стрелки - выбор пункта, Enter - выполнить его."_cp);
    center(16, "Пункты: Новая, Чтение, Запись, Компиляция, Запуск, Помощь, Выход."_cp);
    KeyWait();
    close_window(70, 13);
}

// Only Enter confirms; any other key, an extended one taken whole, cancels.
void PointQuit() {
    open_window(40, 10, " Выход "_cp);
    center(10, "Вы действительно"_cp);
    center(11, "желаете покинуть прогорамму ?"_cp);
    center(13, "Нажмите Enter - подтверждение"_cp);
    center(14, "        Esc   - отмена       "_cp);
    key = static_cast<int8_t>(con::getch());
    if (key == 0) con::getch();
    close_window(40, 10);
    if (key == 13) con::terminate(0);
}

} // namespace ternok
