// Rows as a terminal without Cyrillic shows them: words spelt in Latin
// letters grow into the blanks after them, never into the next word, and
// shorten where the room ends; frames and columns stay put.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "shared/cp866.h"
#include "terminal/terminal_row.h"
#include "ui/console.h"

using namespace ternok;
using namespace ternok::test;

namespace {

bool Ascii(char32_t u) { return u >= 0x20 && u < 0x7f; }
bool Unicode(char32_t) { return true; }

struct Glyphs {
    GlyphTable table;
    explicit Glyphs(bool (*shows)(char32_t)) {
        for (int c = 0; c < 256; ++c) table[c] = GlyphFor(static_cast<uint8_t>(c), shows);
    }
};

// A row from UTF-8 text, the rest blank; every cell in `attr`.
void MakeRow(const std::string& text, Cell (&row)[ScreenWidth], uint8_t attr = 0x07) {
    for (Cell& c : row) c = Cell{' ', attr};
    std::size_t i = 0;
    for (int x = 0; i < text.size() && x < ScreenWidth; ++x)
        row[x].ch = static_cast<uint8_t>(UnicodeToCp866(DecodeUtf8(text.data(), text.size(), i)));
}

char32_t LineChar(LineGlyph g) {
    switch (g) {
    case LineGlyph::HLine: return '-';
    case LineGlyph::VLine: return '|';
    case LineGlyph::None: break;
    default: return '+';
    }
    return '?';
}

// The laid-out row as UTF-8, line-drawing glyphs as - | +, trailing blanks
// dropped.
std::string Shown(const ShownCell (&out)[ScreenWidth]) {
    std::string s;
    for (const ShownCell& c : out) {
        char buf[4];
        char32_t ch = c.line == LineGlyph::None ? c.ch : LineChar(c.line);
        s.append(buf, static_cast<std::size_t>(EncodeUtf8(ch, buf)));
    }
    return s.erase(s.find_last_not_of(' ') + 1);
}

std::string LayOut(const Cell (&row)[ScreenWidth], bool (*shows)(char32_t) = Ascii) {
    Glyphs glyphs(shows);
    ShownCell out[ScreenWidth];
    LayOutRow(row, glyphs.table, out);
    return Shown(out);
}

std::string LayOut(const std::string& text) {
    Cell row[ScreenWidth];
    MakeRow(text, row);
    return LayOut(row);
}

} // namespace

// Between two fixed cells (corners, sides, arrows): a word that grows pushes
// the words after it right, keeping a blank between words and before the
// fixed cell where there was one; where the room ends, the words are
// shortened from the end.
TEST(TerminalRow, WordsGrowIntoTheBlanksAndPushTheWordsAfterThem) {
    struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Новая", "Novaya"},
        {"Жук x", "Zhuk x"},
        {"Жук Жук  x", "Zhuk Zhuk x"},
        {"Я1 2", "Ya1 2"},
        {"abc Ёж", "abc Yozh"},
        {"программа", "programma"},
        {"║Помощь    ║", "|Pomoshch' |"},
        {"║Помощь   ║", "|Pomoshch |"}, // the soft sign goes first
        {"║Помощь  ║", "|Pomosch |"},
        {"║Помощь ║", "|Pomos  |"}, // everything brief; the word's last cell left blank
        {"║Помощь║", "|Pomos |"},
        {"║Компиляция   Запуск║", "|Kompilyatsia Zapusk|"},
        {"║Я1 2║", "|A1 2|"},
        {"║ Щи ║", "| Si |"},
        {"║ Щи   ║", "| Schi |"},
        {"║ Щи    ║", "| Shchi |"},
        {"║Жук жук жук ║", "|Zuk zuk zuk |"},
        {"║Жук жук жук  ║", "|Zhuk zuk zuk |"},
        {"►   вход   ◄", ">   vkhod  <"},
        // A title on a frame grows over its line, with its blank after it.
        {"╔═ Помощь ════╗", "+- Pomoshch' -+"},
        {"╔═ Помощь ═══╗", "+- Pomoshch -+"},
        {"╚═ Выход ═", "+- Vykhod"},
        {"╔═ Новая═══╗", "+- Novaya--+"},
    };
    for (auto c : cases) EXPECT_EQ(LayOut(c.text), c.shown) << c.text;
}

TEST(TerminalRow, AWordAtTheEndOfTheRowUsesTheLastColumn) {
    EXPECT_EQ(LayOut(std::string(74, 'x') + " Жуки"), std::string(74, 'x') + " Zhuki");
    EXPECT_EQ(LayOut(std::string(75, 'x') + " Жуки"), std::string(75, 'x') + " Zuki");
}

// Growing stops where the background changes: a highlighted caption keeps
// its highlight, a cell of another colour (the block cursor) is not
// written over.
TEST(TerminalRow, GrowingStopsWhereTheBackgroundChanges) {
    Cell row[ScreenWidth];
    MakeRow(" Новая   Чтение", row);
    for (int x = 0; x < 7; ++x) row[x].attr = MakeAttr(0, 7); // " Новая " highlighted
    Glyphs glyphs(Ascii);
    ShownCell out[ScreenWidth];
    LayOutRow(row, glyphs.table, out);
    EXPECT_EQ(Shown(out), " Novaya  Chtenie");
    for (int x = 0; x < 7; ++x) EXPECT_EQ(out[x].attr, MakeAttr(0, 7)) << x;
    EXPECT_EQ(out[7].attr, 0x07);

    MakeRow("Жук", row, MakeAttr(3, 0));
    row[3].attr = MakeAttr(3, 7); // the cursor after the word
    LayOutRow(row, glyphs.table, out);
    EXPECT_EQ(Shown(out), "Zuk");
    EXPECT_EQ(out[3].attr, MakeAttr(3, 7));
}

// Spelt letters keep the colours of the letter they spell; a word that grew
// shorter leaves blanks in the colours of its cells.
TEST(TerminalRow, SpeltLettersKeepTheirColours) {
    Cell row[ScreenWidth];
    MakeRow("Щь    x", row, MakeAttr(7, 1));
    row[0].attr = MakeAttr(14, 1);
    row[1].attr = MakeAttr(4, 1);
    Glyphs glyphs(Ascii);
    ShownCell out[ScreenWidth];
    LayOutRow(row, glyphs.table, out);
    EXPECT_EQ(Shown(out), "Shch' x");
    for (int x = 0; x < 4; ++x) EXPECT_EQ(out[x].attr, MakeAttr(14, 1)) << x;
    EXPECT_EQ(out[4].attr, MakeAttr(4, 1));

    MakeRow("║Щь║", row);
    row[2].attr = MakeAttr(4, 0);
    LayOutRow(row, glyphs.table, out);
    EXPECT_EQ(Shown(out), "|S |");
    EXPECT_EQ(out[2], (ShownCell{' ', LineGlyph::None, MakeAttr(4, 0)}));
}

// Where the terminal shows every glyph, a row is shown cell for cell.
TEST(TerminalRow, ATerminalWithTheGlyphsShowsEachCellAsItIs) {
    Cell row[ScreenWidth];
    MakeRow("║ Новая ► Щука ◄ ═", row);
    EXPECT_EQ(LayOut(row, Unicode), "║ Новая ► Щука ◄ ═");
}

// The real screens, in both looks of the menu bar: every caption readable,
// in its place, with the frames where they were.
TEST(TerminalRow, TheMenuBarInLatinLetters) {
    RunProgram({});
    EXPECT_EQ(LayOut(con::screen().cells[1]),
              "|   ReadMe!   Novaya  Chtenie  Zapis'   Kompilyatsiya Zapusk  Pomoshch' Vykhod |");
    EXPECT_EQ(LayOut(con::screen().cells[23]),
              ">                              TAB: vkhod v menyu                              <");
    RunProgram(std::vector<int>{Tab} + Right(ItemOf(Command::Compile)));
    EXPECT_EQ(LayOut(con::screen().cells[1]),
              "|   ReadMe!   Novaya  Chtenie  Zapis'   Kompilyacia  Zapusk   Pomoshch' Vykhod |");
    EXPECT_EQ(LayOut(con::screen().cells[23]),
              ">                             TAB: redaktirovanie                              <");
}
