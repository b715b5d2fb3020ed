#include "commands/prompt.h"

#include <cstring>

#include "editor/grid.h"
#include "platform/cp866.h"
#include "ui/console.h"
#include "ui/draw.h"
#include "ui/filenames.h"
#include "ui/window.h"

namespace ternok {

namespace {

constexpr int NameColumn = 24, BarRow = 12;

void DrawPrompt(const char* title) {
    open_window(54, 10, title);
    center(10, "Введите имя файла:"_cp);
    center(14, "Нажмите Enter - подтверждение"_cp);
    center(15, "        Esc   - отмена       "_cp);
    con::textbackground(9);
    center(BarRow, "                                       ");
    con::gotoxy(21, BarRow);
    con::textcolor(15);
    con::cprintf(" * ");
}

// The next key that is not extended: an extended key is read whole and
// dropped without a redraw.
int8_t ReadPlainKey() {
    for (;;) {
        key = static_cast<int8_t>(con::getch());
        if (key != 0) return key;
        con::getch();
    }
}

// Changes the name of length n by one key; codes taken as signed, so only
// 33 to 127 are added.
void ApplyKey(int& n) {
    if (key == 8) {
        if (n > 0) WorkFileName[--n] = '\0';
    } else if (key > 32 && n < MaxTypedName) {
        WorkFileName[n++] = static_cast<char>(key);
        WorkFileName[n] = '\0';
    }
}

} // namespace

bool inputfilename(const char* title) {
    DrawPrompt(title);
    std::memcpy(WorkFileName, ProgramFileName, sizeof WorkFileName);
    WorkFileName[sizeof WorkFileName - 1] = '\0';
    con::_setcursortype(1);
    int n = static_cast<int>(std::strlen(WorkFileName));
    for (;;) {
        con::gotoxy(NameColumn, BarRow);
        con::cprintf("%s ", WorkFileName);
        con::gotoxy(NameColumn + n, BarRow);
        ReadPlainKey();
        if (key == 13 || key == 27) break;
        ApplyKey(n);
    }
    con::_setcursortype(0);
    close_window(54, 10);
    return key == 13;
}

} // namespace ternok
