// The console operations over the virtual screen: windows, positioning,
// colours, wrapping and scrolling, plain output, saving rectangles.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "harness.h"
#include "shared/cp866.h"
#include "ui/console.h"

using namespace ternok;
using namespace ternok::test;

// Only the low three bits count: 9 becomes 1, 15 becomes 7 and 8 becomes 0. The foreground must
// stay 14, so the dropped bit may not spill into it.
TEST(Console, TextbackgroundTakesColourModuloEight) {
    struct Case {
        int requested, shown;
    } cases[] = {{0, 0}, {7, 7}, {9, 1}, {15, 7}, {8, 0}};
    for (auto c : cases) {
        Fresh();
        con::textcolor(14);
        con::textbackground(c.requested);
        con::putch('x');
        EXPECT_EQ(Bg(1, 1), c.shown) << c.requested;
        EXPECT_EQ(Fg(1, 1), 14);
    }
}

TEST(Console, GotoxyIsRelativeToWindowAndIgnoredOutsideIt) {
    Fresh();
    // Setting a window also moves the cursor to its top-left corner. Positions then count from 1
    // inside it: gotoxy(3, 2) is column 10 + 3 - 1 = 12 and row 5 + 2 - 1 = 6.
    con::window(10, 5, 20, 8);
    EXPECT_EQ(con::screen_x(), 10);
    EXPECT_EQ(con::screen_y(), 5);
    con::gotoxy(3, 2);
    EXPECT_EQ(con::screen_x(), 12);
    EXPECT_EQ(con::screen_y(), 6);
    con::gotoxy(12, 1); // column 21 is outside the window
    EXPECT_EQ(con::screen_x(), 12);
    // Column 0 would be screen column 9, just left of the window, so the cursor stays where the
    // last valid call put it.
    con::gotoxy(0, 1);
    EXPECT_EQ(con::screen_x(), 12);
}

TEST(Console, WindowIgnoresBadRectangles) {
    Fresh();
    // In turn: left beyond right, right beyond the screen, a column below 1, and top below bottom.
    // A rejected call leaves the window before it in force.
    con::window(5, 5, 4, 10);
    con::window(1, 1, 81, 25);
    con::window(0, 1, 80, 25);
    con::window(1, 3, 80, 2);
    // gotoxy ignores positions outside the window, so reaching the far corner shows that none of
    // the calls made it smaller.
    con::gotoxy(80, 25);
    EXPECT_EQ(con::screen_x(), 80); // still the whole screen
    EXPECT_EQ(con::screen_y(), 25);
}

TEST(Console, ClrscrBlanksOnlyTheWindowInTheCurrentAttribute) {
    Fresh();
    con::textcolor(3);
    con::textbackground(1);
    con::window(2, 2, 4, 3);
    con::clrscr();
    // Two opposite corners of the window have the new attribute, while the cells just right and
    // left of it keep the 7 on 0 of a fresh screen.
    EXPECT_EQ(At(2, 2), (Cell{' ', MakeAttr(3, 1)}));
    EXPECT_EQ(At(4, 3), (Cell{' ', MakeAttr(3, 1)}));
    EXPECT_EQ(At(5, 3), (Cell{' ', MakeAttr(7, 0)}));
    EXPECT_EQ(At(1, 2), (Cell{' ', MakeAttr(7, 0)}));
    EXPECT_EQ(con::screen_x(), 2);
    EXPECT_EQ(con::screen_y(), 2);
}

TEST(Console, CoutputWrapsAtTheWindowEdgeAndScrollsTheWindow) {
    Fresh();
    con::gotoxy(1, 3);
    // Written before the window is set, on the row just below it, where a scroll that went too far
    // would show.
    con::cprintf("top");
    con::window(5, 1, 7, 2);
    con::textbackground(1);
    // "abc" fills row 1 and "def" row 2. The f in the last cell scrolls at once, so "def" moves up
    // to row 1 and the cursor waits at the start of an empty row 2.
    con::cprintf("abcdef"); // fills the 3x2 window; the last cell scrolls it
    EXPECT_EQ(Row(1, 5, 7), "def");
    EXPECT_EQ(Row(2, 5, 7), "   ");
    // The row that comes in has the current background, although no character has been written
    // there.
    EXPECT_EQ(Bg(5, 2), 1);
    EXPECT_EQ(con::screen_x(), 5);
    EXPECT_EQ(con::screen_y(), 2);
    EXPECT_EQ(Row(3, 1, 3), "top"); // outside the window: untouched
}

TEST(Console, CharacterOnColumn80MovesToNextRow) {
    Fresh();
    // The cursor wraps as soon as column 80 is filled, not when the next character arrives.
    con::gotoxy(80, 1);
    con::putch('x');
    EXPECT_EQ(con::screen_x(), 1);
    EXPECT_EQ(con::screen_y(), 2);
}

TEST(Console, BottomRightCellScrollsTheWholeScreen) {
    Fresh();
    con::gotoxy(1, 1);
    con::cprintf("first");
    con::gotoxy(80, 25);
    // The z is drawn in the corner first and then carried up to row 24 by the scroll, which also
    // pushes "first" off the top.
    con::putch('z');
    EXPECT_EQ(Row(1, 1, 5), "     ");
    EXPECT_EQ(At(80, 24).ch, 'z');
    EXPECT_EQ(con::screen_y(), 25);
}

TEST(Console, ControlCodesAreDrawnAsGlyphs) {
    Fresh();
    // Codes 16 and 17 have CP866 pictures. Each fills a cell and moves the cursor on, like a
    // letter.
    con::putch(16);
    con::putch(17);
    EXPECT_EQ(Row(1, 1, 2), "►◄");
}

TEST(Console, PlainOutputKeepsEachCellsAttribute) {
    Fresh();
    con::textbackground(0);
    con::textcolor(9);
    con::clrscr();
    con::textcolor(4);
    // The two newlines go from row 1 to row 3, and three characters leave the cursor on column 4.
    con::printf("\n\n ok");
    EXPECT_EQ(Row(3, 1, 3), " ok");
    EXPECT_EQ(Fg(2, 3), 9); // the clear's colour, not the later textcolor
    EXPECT_EQ(con::screen_x(), 4);
    EXPECT_EQ(con::screen_y(), 3);
}

TEST(Console, PlainNewlineBelowRow25ScrollsTheWholeScreen) {
    Fresh();
    // A small window is set and then undone, so a scroll that still used its bounds would leave
    // row 25 where it was.
    con::window(1, 1, 10, 10);
    con::window(1, 1, 80, 25);
    con::cprintf("keep");
    con::gotoxy(1, 2);
    con::cprintf("second");
    con::gotoxy(5, 25);
    // The newline also returns to column 1: the cursor was on column 5, yet "last" begins at the
    // left edge.
    con::printf("\nlast");
    EXPECT_EQ(Row(1, 1, 6), "second");
    EXPECT_EQ(Row(25, 1, 4), "last");
}

// The row that comes in takes the colours of the cell the cursor leaves, not
// a text colour set since (the report after Compile's red title).
TEST(Console, PlainScrollKeepsTheColoursOfTheScreen) {
    Fresh();
    con::textcolor(9);
    con::clrscr();
    con::textcolor(4);
    con::gotoxy(1, 25);
    con::printf("\n text");
    EXPECT_EQ(Fg(2, 25), 9);
    // Nothing is printed on column 80, so its colour can only come from the row the scroll brought
    // in.
    EXPECT_EQ(Fg(80, 25), 9);
}

TEST(Console, GettextAndPuttextCopyRectanglesWithAttributes) {
    Fresh();
    con::textcolor(14);
    con::textbackground(1);
    con::gotoxy(3, 2);
    con::cprintf("ab");
    con::gotoxy(3, 3);
    con::cprintf("cd");
    // Two columns by two rows, with two bytes for each cell: the character, then its attribute.
    // The cells follow row by row.
    std::vector<uint8_t> buf(2 * 2 * 2);
    con::gettext(3, 2, 4, 3, buf.data());
    EXPECT_EQ(buf, (std::vector<uint8_t>{'a', MakeAttr(14, 1), 'b', MakeAttr(14, 1), 'c',
                                         MakeAttr(14, 1), 'd', MakeAttr(14, 1)}));
    int x = con::screen_x(), y = con::screen_y();
    con::puttext(10, 10, 11, 11, buf.data());
    EXPECT_EQ(Row(10, 10, 11), "ab");
    EXPECT_EQ(Row(11, 10, 11), "cd");
    EXPECT_EQ(Fg(11, 11), 14);
    EXPECT_EQ(con::screen_x(), x); // the cursor stays
    EXPECT_EQ(con::screen_y(), y);
    // One column beyond the edge rejects the whole rectangle, so even column 80, which is on the
    // screen, stays blank.
    con::puttext(80, 25, 81, 25, buf.data()); // off the screen: nothing
    EXPECT_EQ(At(80, 25).ch, ' ');
}

TEST(Console, GetchPresentsTheHardwareCursorAndReturnsCodes) {
    auto& backend = Fresh({0, 72, 'a'});
    con::gotoxy(7, 9);
    con::_setcursortype(1);
    // getch gives an extended key in two calls, first 0 and then the scan code. Each call presents
    // the screen once, hence three presents.
    EXPECT_EQ(con::getch(), 0);
    EXPECT_EQ(con::getch(), 72);
    EXPECT_EQ(con::getch(), 'a');
    EXPECT_EQ(backend.presents, 3);
    EXPECT_EQ(con::screen().cursor_x, 7);
    EXPECT_EQ(con::screen().cursor_y, 9);
    EXPECT_TRUE(con::screen().cursor_visible);
    // The script is used up. The exception is how a scripted run stops at a wait it has no key
    // for.
    EXPECT_THROW(con::getch(), ScriptEnd);
}

// Keys that came together are each taken, but the screen is presented only
// once none is waiting, or when the last frame is 50 ms behind the keys.
TEST(Console, KeysThatCameTogetherAreTakenBeforeTheScreenIsPresented) {
    auto& backend = Fresh(Keys("abcd") + std::vector<int>{0, 72});
    backend.typeahead = true;
    EXPECT_EQ(con::getch(), 'a'); // nothing taken yet: the screen is shown first
    EXPECT_EQ(con::getch(), 'b');
    EXPECT_EQ(backend.presents, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(con::getch(), 'c'); // 'b' waited too long unseen
    EXPECT_EQ(backend.presents, 2);
    EXPECT_EQ(KeyWait(), 'd');
    EXPECT_EQ(KeyWait(), 0); // an extended key, its scan code waiting
    EXPECT_EQ(backend.presents, 2);
    EXPECT_THROW(con::getch(), ScriptEnd); // none waits: shown before the wait
    EXPECT_EQ(backend.presents, 3);
}

// The cells a terminal draws with: what moves is taken from where it was
// before the move, whichever way it goes, and nothing outside the rectangle
// changes.
TEST(Console, ScrollRectMovesOnlyItsRectangle) {
    // Positive rows move the contents up and positive columns move them left. 9 rows is more than
    // the rectangle's 4 and blanks all of it; 79 columns leave just column 80, moved to column 1.
    struct Case {
        int x1, y1, x2, y2, rows, cols;
    } cases[] = {
        {3, 2, 6, 5, 1, 0},  {3, 2, 6, 5, -1, 0},   {3, 2, 6, 5, 0, 1},   {3, 2, 6, 5, 0, -2},
        {3, 2, 6, 5, 1, -1}, {3, 2, 6, 5, 9, 0},    {1, 1, 80, 25, 1, 0}, {1, 3, 80, 6, -2, 0},
        {1, 3, 80, 6, 4, 0}, {1, 1, 80, 25, 0, 79},
    };
    const Cell blank{'.', MakeAttr(2, 1)};
    // The letter changes by 1 for each column and by 3 for each row, so a cell taken from a
    // neighbour shows as wrong.
    auto pattern = [](int x, int y) {
        return Cell{static_cast<uint8_t>('A' + (x + 3 * y) % 26), static_cast<uint8_t>(y % 8)};
    };
    for (const Case& c : cases) {
        Fresh();
        for (int y = 1; y <= ScreenHeight; ++y)
            for (int x = 1; x <= ScreenWidth; ++x) con::put_cell(x, y, pattern(x, y));
        con::scroll_rect(c.x1, c.y1, c.x2, c.y2, c.rows, c.cols, blank);
        auto inside = [&](int x, int y) {
            return x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
        };
        for (int y = 1; y <= ScreenHeight; ++y)
            for (int x = 1; x <= ScreenWidth; ++x) {
                // Outside the rectangle nothing changes. Inside, a cell takes the one `rows` below
                // and `cols` to the right if that is inside too, else the blank. With rows = 1 in
                // 3,2 to 6,5, row 2 gets row 3, and row 5 gets blanks.
                Cell want = !inside(x, y)                    ? pattern(x, y)
                            : inside(x + c.cols, y + c.rows) ? pattern(x + c.cols, y + c.rows)
                                                             : blank;
                ASSERT_EQ(At(x, y), want) << c.x1 << "," << c.y1 << " " << c.rows << "/" << c.cols
                                          << " at " << x << "," << y;
            }
    }
}

TEST(Console, CellsAndTheCursorOffTheScreenAreIgnored) {
    Fresh();
    con::gotoxy(5, 6);
    // One step beyond each of the four edges. The rows must all stay empty, so a bad position may
    // not be moved to the nearest edge either.
    for (auto [x, y] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}}) {
        con::put_cell(x, y, Cell{'x', MakeAttr(4, 0)});
        con::move_cursor(x, y);
    }
    for (int y = 1; y <= ScreenHeight; ++y) EXPECT_EQ(Trim(Row(y)), "") << y;
    EXPECT_EQ(con::screen_x(), 5);
    EXPECT_EQ(con::screen_y(), 6);
    // The last valid corner still works, so the limits themselves are inside.
    con::put_cell(80, 25, Cell{'z', MakeAttr(4, 0)});
    con::move_cursor(80, 25);
    EXPECT_EQ(Row(25, 80, 80), "z");
    EXPECT_EQ(Fg(80, 25), 4);
    EXPECT_EQ(con::screen_x(), 80);
    EXPECT_EQ(con::screen_y(), 25);
}

TEST(Console, KeyWaitTakesAnExtendedKeyWhole) {
    auto& backend = Fresh(Right(1) + Keys("a"));
    // An extended key is reported as 0 although both its codes are read. Without the second read
    // the next wait would end at once on the scan code.
    EXPECT_EQ(KeyWait(), 0);
    EXPECT_EQ(backend.keys_read, 2);
    EXPECT_EQ(KeyWait(), 'a');
    EXPECT_EQ(backend.keys_read, 3);
}

TEST(Cp866, LiteralsConvertAtCompileTime) {
    // CP866 codes above 127 are negative where char is signed, so the expected value is cast to
    // char as well.
    static_assert("А"_cp[0] == static_cast<char>(128));
    static_assert("я"_cp[0] == static_cast<char>(239));
    static_assert("Ёё"_cp[1] == static_cast<char>(241));
    static_assert("═"_cp[0] == static_cast<char>(205));
    // Each letter is one byte after conversion, so + 1 skips just the H.
    EXPECT_STREQ("Hажмите"_cp + 1, "ажмите"_cp); // the Latin H stays byte 72
    EXPECT_EQ("Hажмите"_cp[0], 'H');
    // The euro sign has no place in CP866, and -1 cannot be mistaken for a byte.
    EXPECT_EQ(UnicodeToCp866(U'€'), -1);
}
