// The ReadMe window: what the program is, until a key.
#include "commands/commands.h"
#include "shared/cp866.h"
#include "ui/console.h"
#include "ui/draw.h"
#include "ui/window.h"

namespace ternok {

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
    center(16, "Пункты: Новая, Чтение, Запись, Компиляция, Запуск, Помощь, Выход."_cp);
    KeyWait();
    close_window(70, 13);
}

} // namespace ternok
