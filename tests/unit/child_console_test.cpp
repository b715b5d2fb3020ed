// The interpreter of a program's output over the console's screen, fed
// directly: where text lands, its colours, scrolling, the cursor it leaves,
// the second screen, the answers to queries, and the keys for the program.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "ui/child_console.h"
#include "ui/console.h"

using namespace ternok;
using namespace ternok::test;

namespace {

void Feed(const std::string& bytes) { FeedChildScreen(bytes.data(), bytes.size()); }

// A fresh console in light blue on black with the cursor at (x, y), and the
// interpreter started there.
void Begin(int x = 1, int y = 1) {
    Fresh();
    con::textcolor(9);
    con::textbackground(0);
    con::clrscr();
    con::set_screen_cursor(x, y);
    BeginChildScreen();
}

} // namespace

TEST(ChildScreen, StartsAtTheConsoleCursorAndKeepsCellAttributes) {
    Begin(45, 2);
    con::mutable_screen().at(46, 2).attr = MakeAttr(4, 0); // red like a title
    Feed("ab\r\ncd");
    EndChildScreen();
    EXPECT_EQ(Row(2, 45, 46), "ab");
    EXPECT_EQ(Fg(45, 2), 9);
    EXPECT_EQ(Fg(46, 2), 4); // plain text keeps each cell's attribute
    EXPECT_EQ(Trim(Row(3)), "cd");
    EXPECT_EQ(con::screen_x(), 3);
    EXPECT_EQ(con::screen_y(), 3);
}

TEST(ChildScreen, ColourCodesShowTheirColoursInDosOrder) {
    struct Case {
        const char* sgr;
        int fg, bg;
    } cases[] = {
        {"\x1b[31m", 4, 0},        {"\x1b[34m", 1, 0},         {"\x1b[33m", 6, 0},
        {"\x1b[36m", 3, 0},        {"\x1b[37m", 7, 0},         {"\x1b[91m", 12, 0},
        {"\x1b[94m", 9, 0},        {"\x1b[1;31m", 12, 0},      {"\x1b[1m", 9, 0},
        {"\x1b[42m", 9, 2},        {"\x1b[30;47m", 0, 7},      {"\x1b[104m", 9, 1},
        {"\x1b[7m", 0, 1},         {"\x1b[38;5;196m", 4, 0},   {"\x1b[38;2;0;0;170m", 1, 0},
        {"\x1b[31m\x1b[0m", 9, 0}, {"\x1b[31m\x1b[39m", 9, 0}, {"\x1b[44m\x1b[49m", 9, 0},
    };
    for (auto c : cases) {
        Begin();
        Feed(std::string(c.sgr) + "x");
        EndChildScreen();
        EXPECT_EQ(Row(1, 1, 1), "x") << c.sgr + 1;
        EXPECT_EQ(Fg(1, 1), c.fg) << c.sgr + 1;
        EXPECT_EQ(Bg(1, 1), c.bg) << c.sgr + 1;
    }
}

TEST(ChildScreen, Utf8IsStoredAsCp866) {
    Begin();
    Feed("Жёлтый ╔═╗ €✓");
    EndChildScreen();
    EXPECT_EQ(Trim(Row(1)), "Жёлтый ╔═╗ ??");
    EXPECT_EQ(At(1, 1).ch, 134); // Ж
    EXPECT_EQ(At(8, 1).ch, 201); // ╔
}

TEST(ChildScreen, LineFeedOnTheLastRowScrollsTheWholeScreen) {
    Begin(1, 25);
    con::mutable_screen().at(1, 1).ch = 'T';
    con::mutable_screen().at(1, 2).ch = 'S';
    con::textcolor(4); // a title's colour: blank rows keep the cleared screen's
    Feed("last\r\nnew\x1b[K");
    EndChildScreen();
    EXPECT_EQ(Row(1, 1, 1), "S");
    EXPECT_EQ(Trim(Row(24)), "last");
    EXPECT_EQ(Trim(Row(25)), "new");
    EXPECT_EQ(Fg(2, 25), 9);
    EXPECT_EQ(Fg(10, 25), 9);
    EXPECT_EQ(con::screen_y(), 25);
}

TEST(ChildScreen, CursorEndsWhereTheProgramLeftIt) {
    struct Case {
        int x, y;
        const char* out;
        int end_x, end_y;
    } cases[] = {
        {1, 1, "\x1b[10;20H", 20, 10},
        {1, 1, "abc\b", 3, 1},
        {75, 3, "123456", 1, 4}, // the last column filled: next row
        {75, 3, "12345", 80, 3},
        {75, 3, "123456\r\n", 1, 4}, // the line end after the wrap adds nothing
        {75, 25, "123456", 1, 25},   // and the screen scrolls for it
    };
    for (auto c : cases) {
        Begin(c.x, c.y);
        Feed(c.out);
        EndChildScreen();
        EXPECT_EQ(con::screen_x(), c.end_x) << c.out;
        EXPECT_EQ(con::screen_y(), c.end_y) << c.out;
    }
    EXPECT_EQ(Trim(Row(24, 75)), "123456");
}

TEST(ChildScreen, EraseAndInsertUseTheConsoleOrPenColours) {
    Begin();
    Feed("abcdef\x1b[3G\x1b[K");
    EXPECT_EQ(Trim(Row(1)), "ab");
    Feed("\x1b[44m\x1b[2J");
    EndChildScreen();
    EXPECT_EQ(Trim(Row(1)), "");
    EXPECT_EQ(Bg(40, 12), 1);

    Begin();
    Feed("abcdef\x1b[1G\x1b[2P\r\n\x1b[1;2H\x1b[1@");
    EndChildScreen();
    EXPECT_EQ(Trim(Row(1)), "c def");
}

TEST(ChildScreen, ScrollingRegionsAndInsertedLinesMoveOnlyTheirRows) {
    struct Case {
        const char* out;
        const char* rows[5];
    } cases[] = {
        {"\x1b[2;4r\x1b[4;1H\n", {"1", "3", "4", "", "5"}}, // a line feed in the region
        {"\x1b[2;1H\x1b[1L", {"1", "", "2", "3", "4"}},     // a line inserted
        {"\x1b[2;1H\x1b[2M", {"1", "4", "5", "", ""}},      // two deleted
        {"\x1b[1;1H\x1bM", {"", "1", "2", "3", "4"}},       // reverse index at the top
    };
    for (auto c : cases) {
        Begin();
        Feed("1\r\n2\r\n3\r\n4\r\n5");
        Feed(c.out);
        EndChildScreen();
        for (int y = 1; y <= 5; ++y) EXPECT_EQ(Trim(Row(y)), c.rows[y - 1]) << c.out + 1 << y;
    }
}

TEST(ChildScreen, SecondScreenGivesBackTheCellsBeneath) {
    Begin();
    Feed("editor text");
    auto before = ScreenText();
    Feed("\x1b[?1049h\x1b[Hfull screen program\x1b[5;5Hmore");
    EXPECT_EQ(Trim(Row(1)), "full screen program");
    Feed("\x1b[?1049l");
    EndChildScreen();
    EXPECT_EQ(ScreenText(), before);
    EXPECT_EQ(con::screen_x(), 12);

    Begin(); // a program that ends on its second screen
    Feed("editor text");
    before = ScreenText();
    Feed("\x1b[?1049h\x1b[Hfull screen program");
    EndChildScreen();
    EXPECT_EQ(ScreenText(), before);
}

TEST(ChildScreen, StatusQueriesAreAnswered) {
    Begin(7, 4);
    Feed("\x1b[6n");
    EXPECT_EQ(ChildInput(), "\x1b[4;7R");
    ChildInput().clear();
    Feed("\x1b[5n");
    EXPECT_EQ(ChildInput(), "\x1b[0n");
    // A program that asks without ever reading the answers: they stay bounded.
    for (int i = 0; i < 100000; ++i) Feed("\x1b[6n");
    EXPECT_LE(ChildInput().size(), 64u * 1024);
    EXPECT_GT(ChildInput().size(), 60u * 1024);
    EndChildScreen();
}

TEST(ChildScreen, CursorShapeComesBackAtTheEnd) {
    Fresh();
    con::_setcursortype(0);
    BeginChildScreen();
    EXPECT_TRUE(con::screen().cursor_visible); // a terminal shows its cursor
    Feed("\x1b[?25l");
    EXPECT_FALSE(con::screen().cursor_visible);
    Feed("\x1b[?25h");
    EndChildScreen();
    EXPECT_FALSE(con::screen().cursor_visible);
}

TEST(ChildKeys, KeysAreEncodedAsTheTerminalModesAsk) {
    struct Case {
        const char* modes;
        int code;
        bool extended;
        const char* bytes;
    } cases[] = {
        {"", 'a', false, "a"},       {"", 134, false, "Ж"},    {"", 255, false, "\xc2\xa0"},
        {"", 13, false, "\r"},       {"", 8, false, "\x7f"},   {"", 9, false, "\t"},
        {"", 27, false, "\x1b"},     {"", 3, false, "\x03"},   {"", 26, false, "\x1a"},
        {"", 10, false, "\n"},       {"", 72, true, "\x1b[A"}, {"\x1b[?1h", 72, true, "\x1bOA"},
        {"", 75, true, "\x1b[D"},    {"", 71, true, "\x1b[H"}, {"", 83, true, "\x1b[3~"},
        {"", 73, true, "\x1b[5~"},   {"", 59, true, "\x1bOP"}, {"", 68, true, "\x1b[21~"},
        {"", 134, true, "\x1b[24~"}, {"", 0, true, ""},        {"\x1b[20h", 13, false, "\r\n"},
    };
    for (auto c : cases) {
        Begin();
        Feed(c.modes);
        SendKeyToChild(c.code, c.extended);
        EXPECT_EQ(ChildInput(), c.bytes) << c.code << (c.extended ? " extended" : "");
        EndChildScreen();
    }
}
