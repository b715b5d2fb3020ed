#include "commands/prompt.h"

#include <cstring>
#include <string>

#include "editor/grid.h"
#include "shared/cp866.h"
#include "shared/file_names.h"
#include "shared/key_codes.h"
#include "ui/console.h"
#include "ui/draw.h"
#include "ui/window.h"

namespace ternok {

namespace {

constexpr int NameColumn = 24, BarRow = 12;

void DrawPrompt(const char* title) {
    open_window(54, 10, title);
    center(10, "Введите имя файла:"_cp);
    center(14, "Нажмите Enter - подтверждение"_cp);
    center(15, "        Esc   - отмена       "_cp);
    con::textbackground(LightBlue); // shows blue
    center(BarRow, "                                       ");
    con::gotoxy(21, BarRow);
    con::textcolor(White);
    con::cprintf(" * ");
}

// The next key that is not extended into key: an extended key is read whole
// and dropped without a redraw. False when a paste came instead, its text in
// `pasted`; key then stays as it was.
bool ReadPlainKey(std::string& pasted) {
    for (;;) {
        int code = con::getinput(pasted);
        if (code == PastedInput) return false;
        key = static_cast<int8_t>(code);
        if (key != 0) return true;
        con::getch();
    }
}

// Adds a character to the name of length n; codes taken as signed, so only
// 33 to 127 are added, and only while there is room.
void AddCharacter(int& n, int8_t ch) {
    if (ch > 32 && n < MaxTypedName) {
        WorkFileName[n++] = static_cast<char>(ch);
        WorkFileName[n] = '\0';
    }
}

void ApplyKey(int& n) {
    if (key == ascii::Backspace) {
        if (n > 0) WorkFileName[--n] = '\0';
    } else {
        AddCharacter(n, key);
    }
}

// A paste adds its characters as typing them would; its line ends and tabs
// are not keys, so they neither confirm nor count.
void ApplyPaste(int& n, const std::string& pasted) {
    for (char ch : pasted) AddCharacter(n, static_cast<int8_t>(ch));
}

} // namespace

bool inputfilename(const char* title) {
    DrawPrompt(title);
    std::memcpy(WorkFileName, ProgramFileName, sizeof WorkFileName);
    WorkFileName[sizeof WorkFileName - 1] = '\0';
    con::_setcursortype(1);
    int n = static_cast<int>(std::strlen(WorkFileName));
    std::string pasted;
    for (;;) {
        con::gotoxy(NameColumn, BarRow);
        con::cprintf("%s ", WorkFileName);
        con::gotoxy(NameColumn + n, BarRow);
        if (!ReadPlainKey(pasted)) {
            ApplyPaste(n, pasted);
            continue;
        }
        if (key == ascii::Enter || key == ascii::Escape) break;
        ApplyKey(n);
    }
    con::_setcursortype(0);
    close_window(54, 10);
    return key == ascii::Enter;
}

} // namespace ternok
