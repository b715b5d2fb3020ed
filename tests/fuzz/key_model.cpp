#include "key_model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "shared/colours.h"
#include "shared/cp866.h"
#include "shared/key_codes.h"
#include "ui/menu.h"

namespace ternok::fuzz {

// ---- The text and the cursor ----------------------------------------------------

namespace {

using Row = uint8_t[Columns];

bool Blank(const Row& row) {
    return std::all_of(row, row + Columns, [](uint8_t c) { return c == ' '; });
}

int Current(const KeyModel& m) { return m.first + m.y; }

void MoveRight(KeyModel& m) { m.x = std::min(m.x + 1, Columns - 1); }
void MoveLeft(KeyModel& m) { m.x = std::max(m.x - 1, 0); }

void MoveUp(KeyModel& m) {
    if (m.y > 0)
        --m.y;
    else if (m.first > 0)
        --m.first;
}

void MoveDown(KeyModel& m) {
    if (m.y < Visible - 1)
        ++m.y;
    else if (Current(m) < Rows - 1)
        ++m.first;
}

// A character goes in at the cursor and pushes the rest of the row right,
// unless that would push one out of the last column.
void Type(KeyModel& m, uint8_t c) {
    Row& row = m.text[Current(m)];
    if (row[Columns - 1] != ' ') return;
    std::copy_backward(row + m.x, row + Columns - 1, row + Columns);
    row[m.x] = c;
    MoveRight(m);
}

// The row splits at the cursor; the cursor goes to the new row at the
// indentation of the old one (Enter), or at its start (a line end in a
// paste, whose own blanks are its indentation). Nothing is pushed out of
// the last row.
void Split(KeyModel& m, bool indented = true) {
    if (!Blank(m.text[Rows - 1])) return;
    int r = Current(m);
    Row& row = m.text[r];
    int indent = 0;
    while (indented && indent < Columns && row[indent] == ' ') ++indent;
    if (indent == Columns) indent = 0;
    if (r < Rows - 1) {
        std::memmove(m.text[r + 2], m.text[r + 1], sizeof(Row) * (Rows - 2 - r));
        Row& below = m.text[r + 1];
        std::fill(below, below + Columns, ' ');
        std::copy(row + m.x, row + Columns, below);
        std::fill(row + m.x, row + Columns, ' ');
    }
    m.x = indent;
    MoveDown(m);
}

// Deletes left of the cursor; at the start of a row takes away a blank row
// above, or brings up as much of this row as fits after the text above.
void RubOut(KeyModel& m) {
    int r = Current(m);
    if (r == 0 && m.x == 0) return;
    Row& row = m.text[r];
    if (m.x > 0) {
        std::copy(row + m.x, row + Columns, row + m.x - 1);
        row[Columns - 1] = ' ';
        --m.x;
        return;
    }
    Row& above = m.text[r - 1];
    if (Blank(above)) {
        std::memmove(m.text[r - 1], m.text[r], sizeof(Row) * (Rows - r));
        std::fill(m.text[Rows - 1], m.text[Rows - 1] + Columns, ' ');
        if (m.y > 0)
            --m.y;
        else
            --m.first;
        return;
    }
    int end = Columns;
    while (above[end - 1] == ' ') --end; // just after the last character
    int room = Columns - end;
    if (room == 0) return;
    std::copy(row, row + room, above + end);
    std::copy(row + room, row + Columns, row);
    std::fill(row + Columns - room, row + Columns, ' ');
    MoveUp(m);
    m.x = end;
}

void Restart(KeyModel& m) {
    std::memset(m.text, ' ', sizeof m.text);
    m.x = m.y = m.first = 0;
    m.name = "Zero.tnk";
}

// ---- Keys by mode ------------------------------------------------------------------

void EditingKey(KeyModel& m, const KeyEvent& e) {
    bool extended = e.kind == KeyEvent::Kind::Extended;
    int8_t k = static_cast<int8_t>(e.code); // compared as the signed byte it is held in
    if (k == 0) return;                     // an extended key of scan code 0: skipped
    if (k == ascii::Backspace) return RubOut(m);
    if (k == ascii::Tab) {
        m.mode = Mode::Menu;
        return;
    }
    if (k == ascii::Enter) return Split(m);
    if (extended) {
        if (k == scan::Up) return MoveUp(m);
        if (k == scan::Left) return MoveLeft(m);
        if (k == scan::Right) return MoveRight(m);
        if (k == scan::Down) return MoveDown(m);
        return;
    }
    if (k >= 32) Type(m, static_cast<uint8_t>(k));
}

// Each code alone: the 0 of an extended key does nothing; the scan codes of
// Left and Right move, whether they came as arrows or as the letters K and M.
int MenuChoice(KeyModel& m, const KeyEvent& e) {
    int codes[2];
    int n = KeyCodes(e, codes);
    for (int i = 0; i < n; ++i) {
        int c = codes[i];
        if (c == ascii::Escape || c == ascii::Tab) return -1;
        if (c == ascii::Enter) return m.menu;
        if (c == scan::Left) m.menu = std::max(m.menu - 1, 0);
        if (c == scan::Right) m.menu = std::min(m.menu + 1, AmountPoint - 1);
    }
    return -2; // still in the menu
}

// The menu bar closes, and the item chosen (none for -1) opens its window
// or prompt, or acts at once.
void MenuKey(KeyModel& m, const KeyEvent& e) {
    int choice = MenuChoice(m, e);
    if (choice == -2) return;
    m.mode = Mode::Editing;
    if (choice < 0) return;
    switch (MenuItems[choice].command) {
    case Command::ReadMe: m.mode = Mode::ReadMe; return;
    case Command::New: Restart(m); return;
    case Command::Read:
    case Command::Save:
        m.mode = Mode::Prompt;
        m.typed = m.name;
        return;
    case Command::Help: m.mode = Mode::Help; return;
    case Command::Exit: m.mode = Mode::Exit; return;
    case Command::Compile:
    case Command::Run: return; // never chosen: Follows leaves them out
    }
}

// ---- Pastes ------------------------------------------------------------------------
// A paste is text, never keys: only the editor and the file-name prompt take
// it, and every other place drops it.

bool Printable(uint8_t b) { return b >= 32 && b < 127; }

// Typed as typing would, with a line end (CR, LF, or the two as CR LF)
// splitting the row without indentation and TAB one blank. Other control
// bytes and DEL go, and so does every byte of 128 and above: Cyrillic in
// UTF-8 is refused as typed Cyrillic is, and the rest is no character.
void PasteIntoText(KeyModel& m, const Bytes& text) {
    bool after_cr = false;
    for (char c : text) {
        uint8_t b = static_cast<uint8_t>(c);
        bool second_of_pair = after_cr && b == '\n';
        after_cr = b == '\r';
        if (second_of_pair) continue;
        if (b == '\r' || b == '\n')
            Split(m, false);
        else if (b == '\t')
            Type(m, ' ');
        else if (Printable(b))
            Type(m, b);
    }
}

// The characters the prompt takes from typing (not the blank); a line end
// does not confirm.
void PasteIntoPrompt(KeyModel& m, const Bytes& text) {
    for (char c : text)
        if (Printable(static_cast<uint8_t>(c)) && c != ' ' && m.typed.size() < 36) m.typed += c;
}

void PromptKey(KeyModel& m, const KeyEvent& e) {
    if (e.kind == KeyEvent::Kind::Extended) return; // taken whole, no effect
    int8_t k = static_cast<int8_t>(e.code);
    if (k == ascii::Escape) m.mode = Mode::Editing;
    if (k == ascii::Backspace && !m.typed.empty()) m.typed.pop_back();
    if (k > 32 && m.typed.size() < 36) m.typed += static_cast<char>(k);
}

} // namespace

void StartModel(KeyModel& m) {
    m = KeyModel{};
    Restart(m);
}

bool Follows(const KeyModel& m, const KeyEvent& e) {
    if (m.mode == Mode::Prompt) return !(e.kind == KeyEvent::Kind::Key && e.code == ascii::Enter);
    if (m.mode != Mode::Menu) return m.mode != Mode::Ended;
    KeyModel after = m; // cheap enough: only in the menu
    after.mode = Mode::Menu;
    int choice = MenuChoice(after, e);
    if (choice < 0) return true;
    Command command = MenuItems[choice].command; // Compile and Run are left out
    return command != Command::Compile && command != Command::Run;
}

void ApplyKey(KeyModel& m, const KeyEvent& e) {
    if (e.kind == KeyEvent::Kind::Paste) {
        if (m.mode == Mode::Editing) PasteIntoText(m, e.text);
        if (m.mode == Mode::Prompt) PasteIntoPrompt(m, e.text);
        return; // the menu bar, a window or the Exit question: dropped
    }
    switch (m.mode) {
    case Mode::Editing: return EditingKey(m, e);
    case Mode::Menu: return MenuKey(m, e);
    case Mode::ReadMe:
    case Mode::Help: m.mode = Mode::Editing; return;
    case Mode::Exit:
        if (e.kind == KeyEvent::Kind::Key && e.code == ascii::Enter) {
            m.mode = Mode::Ended;
            m.status = 0;
        } else {
            m.mode = Mode::Editing;
        }
        return;
    case Mode::Prompt: return PromptKey(m, e);
    case Mode::Ended: return;
    }
}

// ---- The screen --------------------------------------------------------------------

namespace {

void Put(ExpectedScreen& s, int x, int y, uint8_t ch, int fg, int bg) {
    bool shows_nothing = ch == ' ' || ch == 255;
    s.bits[y - 1][x - 1] = CellBits(Cell{ch, MakeAttr(fg, bg)});
    s.mask[y - 1][x - 1] = shows_nothing ? 0xf0ff : 0xffff;
}

void Write(ExpectedScreen& s, int x, int y, const char* text, int fg, int bg) {
    for (; *text; ++text, ++x) Put(s, x, y, static_cast<uint8_t>(*text), fg, bg);
}

void Centre(ExpectedScreen& s, int y, const char* text, int fg, int bg) {
    Write(s, 40 - static_cast<int>(std::strlen(text)) / 2, y, text, fg, bg);
}

void Frame(ExpectedScreen& s, int x1, int y1, int x2, int y2, int fg) {
    for (int x = x1; x <= x2; ++x) {
        Put(s, x, y1, x == x1 ? 201 : x == x2 ? 187 : 205, fg, Black);
        Put(s, x, y2, x == x1 ? 200 : x == x2 ? 188 : 205, fg, Black);
    }
    for (int y = y1 + 1; y < y2; ++y) {
        Put(s, x1, y, 186, fg, Black);
        Put(s, x2, y, 186, fg, Black);
    }
}

// menu: the item highlighted, or -1 for the bar of the editing look.
void MenuBar(ExpectedScreen& s, int menu) {
    for (int i = 0; i < AmountPoint; ++i) {
        std::string item = std::string(" ") + MenuItems[i].caption + " ";
        int x = MenuItemColumns(i).first;
        if (i == menu)
            Write(s, x, 2, item.c_str(), Black, LightGrey);
        else
            Write(s, x, 2, item.c_str(), menu < 0 ? DarkGrey : White, Black);
    }
}

struct Look {
    bool menu;      // the menu bar has the keyboard
    bool indicator; // the position indicator is drawn
};

// What does not change from key to key: the frames, the title, the menu
// bar, the name and the hint line. Made once for each look and menu item.
const ExpectedScreen& Chrome(const KeyModel& m, bool menu_look) {
    struct Made {
        bool made = false;
        std::string name;
        ExpectedScreen screen;
    };
    static Made made[2][AmountPoint];
    Made& c = made[menu_look][menu_look ? m.menu : 0];
    if (c.made && c.name == m.name) return c.screen;
    ExpectedScreen& s = c.screen;
    for (int y = 1; y <= ScreenHeight; ++y)
        for (int x = 1; x <= ScreenWidth; ++x) Put(s, x, y, ' ', LightGrey, Black);
    Frame(s, 1, 1, 80, 3, menu_look ? LightGrey : DarkGrey);
    Write(s, 36, 1, " Ternok ", Red, Black);
    MenuBar(s, menu_look ? m.menu : -1);
    Frame(s, 1, 4, 80, 23, menu_look ? DarkGrey : LightGrey);
    Write(s, 4, 4, (" " + m.name + " ").c_str(), Red, Black);
    Put(s, 1, 24, 16, Red, Black);
    Put(s, 80, 24, 17, Red, Black);
    Centre(s, 24, menu_look ? "TAB: редактирование"_cp : "TAB: вход в меню"_cp, Yellow, Black);
    c.made = true;
    c.name = m.name;
    return s;
}

void Editor(const KeyModel& m, Look look, ExpectedScreen& s) {
    s = Chrome(m, look.menu);
    for (int r = 0; r < Visible; ++r)
        for (int c = 0; c < Columns; ++c) Put(s, 2 + c, 5 + r, m.text[m.first + r][c], Cyan, Black);
    if (look.indicator) {
        char at[32];
        std::snprintf(at, sizeof at, " %03d:%03d ", m.x + 1, Current(m) + 1);
        Write(s, 4, 23, at, Cyan, Black);
    }
    Put(s, 2 + m.x, 5 + m.y, ' ', LightGrey, LightGrey); // the block cursor
}

// Cells a window covers are not known, but for what is said of them here.
void Window(ExpectedScreen& s, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) s.mask[y - 1][x - 1] = 0;
}

} // namespace

void Expect(const KeyModel& m, ExpectedScreen& s) {
    switch (m.mode) {
    case Mode::Editing:
    case Mode::Ended: return Editor(m, Look{false, true}, s);
    case Mode::Menu: return Editor(m, Look{true, false}, s);
    default: break;
    }
    // A window over the editing look that the menu bar left: no indicator.
    Editor(m, Look{false, false}, s);
    switch (m.mode) {
    case Mode::ReadMe: return Window(s, 5, 6, 75, 19);
    case Mode::Exit: return Window(s, 20, 7, 60, 17);
    case Mode::Help: // its size is the help text's
        std::memset(s.mask, 0, sizeof s.mask);
        return;
    case Mode::Prompt: {
        Window(s, 13, 7, 67, 17);
        for (int x = 21; x <= 59; ++x) Put(s, x, 12, ' ', White, Blue); // the input bar
        Write(s, 21, 12, " * ", White, Blue);
        Write(s, 24, 12, m.typed.c_str(), White, Blue);
        s.cursor_visible = true;
        s.cursor_x = 24 + static_cast<int>(m.typed.size());
        s.cursor_y = 12;
        return;
    }
    default: return;
    }
}

} // namespace ternok::fuzz
