// The drawing primitives and the menu bar with its two looks of the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/mainloop.h"
#include "harness.h"
#include "shared/cp866.h"
#include "shared/file_names.h"
#include "ui/console.h"
#include "ui/draw.h"
#include "ui/menu.h"

using namespace ternok;
using namespace ternok::test;

// ---- Primitives ------------------------------------------------------------------

TEST(Draw, CenterStartsAtFortyLessHalfTheLength) {
    // The half is rounded down: " ReadMe! " has 9 characters, so it starts at 40 - 4 = 36, and a
    // single letter still starts at 40.
    struct Case {
        const char* text;
        int column;
    } cases[] = {{"", 40}, {"a", 40}, {"ab", 39}, {" ReadMe! ", 36}, {"TAB: вход в меню", 32}};
    for (auto c : cases) {
        Fresh();
        // CP866 has one byte for each character, so n is a width in columns; in UTF-8 each
        // Cyrillic letter would count twice.
        std::string s = Cp866(c.text);
        int n = static_cast<int>(s.size());
        center(7, s.c_str());
        EXPECT_EQ(con::screen_x(), c.column + n) << c.text;
        EXPECT_EQ(Row(7, c.column, c.column + n), std::string(c.text) + " ") << c.text;
    }
}

TEST(Draw, FrameOutlinesTheRectangleInItsColour) {
    Fresh();
    // Set beforehand to show that the frame takes its text colour from the last argument but keeps
    // the current background.
    con::textbackground(1);
    showframe(1, 1, 80, 3, 8);
    EXPECT_EQ(Row(1), "╔" + Rep("═", 78) + "╗");
    EXPECT_EQ(Row(2, 1, 2), "║ ");
    EXPECT_EQ(Row(2, 80, 80), "║");
    EXPECT_EQ(Bg(2, 2), 0); // inside untouched
    EXPECT_EQ(Fg(80, 3), 8);
    EXPECT_EQ(Bg(80, 3), 1);
    // The frame ends in column 80 of row 3, and the cursor has wrapped to the start of row 4.
    EXPECT_EQ(con::screen_x(), 1);
    EXPECT_EQ(con::screen_y(), 4);
}

// The smallest shapes: two columns leave no room for a horizontal run between the corners, and two
// rows leave no side pieces.
TEST(Draw, NarrowAndFlatFrames) {
    Fresh();
    showframe(5, 5, 6, 7, 15);
    EXPECT_EQ(Row(5, 5, 6), "╔╗");
    EXPECT_EQ(Row(6, 5, 6), "║║");
    EXPECT_EQ(Row(7, 5, 6), "╚╝");
    showframe(10, 10, 13, 11, 15);
    EXPECT_EQ(Row(10, 10, 13), "╔══╗");
    EXPECT_EQ(Row(11, 10, 13), "╚══╝");
}

TEST(Draw, BottomLineMarkersAndCentredText) {
    Fresh();
    // Old text on the row, so that the comparison below also shows that the whole row is wiped.
    con::gotoxy(5, 24);
    con::cprintf("old");
    showbottomline("TAB: редактирование"_cp);
    // The 19 characters start at 40 - 9 = 31, the same rule as center, which leaves 29 blanks
    // before them and 30 after, between the two markers.
    EXPECT_EQ(Row(24),
              "►" + std::string(29, ' ') + "TAB: редактирование" + std::string(30, ' ') + "◄");
    EXPECT_EQ(Fg(1, 24), 4);
    EXPECT_EQ(Fg(31, 24), 14);
    EXPECT_EQ(con::attribute(), MakeAttr(14, 0));
    showbottomline("");
    EXPECT_EQ(Row(24, 2, 79), std::string(78, ' '));
}

// The screen gets background 2 first, so the filled cells, columns 3 to 5 of rows 3 and 4, can be
// told from their neighbours at 6,4 and 3,5.
TEST(Draw, FillwindowBlanksOnlyTheRectangle) {
    Fresh();
    con::textbackground(2);
    con::clrscr();
    fillwindow(3, 3, 5, 4, 9);
    EXPECT_EQ(Bg(3, 3), 1);
    EXPECT_EQ(Bg(5, 4), 1);
    EXPECT_EQ(Bg(6, 4), 2);
    EXPECT_EQ(Bg(3, 5), 2);
    con::gotoxy(80, 25);
    EXPECT_EQ(con::screen_x(), 80); // the window is the whole screen again
}

// ---- Menu bar -----------------------------------------------------------------------

// Where each item stands is the menu's layout (the expected screens of the
// end-to-end tests hold it column by column); here each is drawn there.
TEST(Menu, EachItemHighlightsItsColumns) {
    for (int i = 0; i < AmountPoint; ++i) {
        Fresh();
        showmenu(static_cast<int16_t>(i));
        auto [x1, x2] = MenuItemColumns(i);
        std::string shown(" "); // appended in steps: GCC 12 at -O3 warns on " " + string
        // The captions are held in CP866, while Row gives UTF-8. The highlighted columns include
        // one blank on each side of the caption.
        shown += Utf8(MenuItems[i].caption);
        shown += ' ';
        EXPECT_EQ(Row(2, x1, x2), shown) << i;
        EXPECT_EQ(Bg(x1 - 1, 2), 0) << i;
        EXPECT_EQ(Bg(x1, 2), 7) << i;
        EXPECT_EQ(Bg(x2, 2), 7) << i;
        EXPECT_EQ(Fg(x2, 2), 0) << i;
        EXPECT_EQ(Bg(x2 + 1, 2), 0) << i;
        // A neighbour must keep its white text: the item to the right, or for the last item the
        // one to the left.
        EXPECT_EQ(Fg(i < AmountPoint - 1 ? x2 + 2 : x1 - 2, 2), 15) << i;
    }
}

// The script runs out right after Tab, so the screen is examined with the menu still open.
TEST(Menu, MenuModeLook) {
    RunProgram({Tab});
    EXPECT_EQ(Fg(1, 1), 7);                         // title frame light grey
    EXPECT_EQ(Fg(1, 4), 8);                         // text frame dark grey
    EXPECT_EQ(Fg(36, 1), 4);                        // title
    EXPECT_EQ(Fg(5, 4), 4);                         // file name
    EXPECT_EQ(Bg(MenuItemColumns(0).first, 2), 7);  // the first item highlighted on the first visit
    EXPECT_EQ(Fg(MenuItemColumns(1).first, 2), 15); // the other captions white
    EXPECT_EQ(Row(24, 31, 49), "TAB: редактирование");
    EXPECT_EQ(Row(23, 4, 12), "═════════"); // the indicator is wiped
    EXPECT_EQ(Bg(2, 5), 7);                 // the block cursor is not touched
}

// The capitals M and K have the codes 77 and 75, which are also the scan codes of Right and Left,
// so MMK ends on item 1. The small letters have other codes and move nothing. Right pressed more
// often than there are items stops on the last one.
TEST(Menu, ArrowsAndCapitalKMMoveTheHighlightWithoutWrapping) {
    struct Case {
        std::vector<int> keys;
        int position;
    } cases[] = {
        {Left(), 0},      {Right(3), 3},    {Right(AmountPoint + 1), AmountPoint - 1},
        {Keys("MMK"), 1}, {Keys("mmk"), 0}, {Up() + Down(), 0},
    };
    for (auto& c : cases) {
        RunProgram(std::vector<int>{Tab} + c.keys);
        EXPECT_EQ(MenuPosition, c.position);
    }
}

TEST(Menu, LeavingRestoresTheEditingLookAndKeepsThePosition) {
    const int help = ItemOf(Command::Help), x = MenuItemColumns(help).first;
    for (int end : {Tab, Esc, Enter}) {
        // A value that no way out of the menu gives, so a result that was never assigned would
        // show.
        int16_t result = 99;
        RunWithKeys(Right(help) + end, [&] { result = workwithmenu(); });
        // Only Enter returns the item; Tab and Esc return -1, yet MenuPosition keeps the place in
        // each case.
        EXPECT_EQ(result, end == Enter ? help : -1);
        EXPECT_EQ(MenuPosition, help);
        EXPECT_EQ(Fg(1, 1), 8);
        EXPECT_EQ(Fg(1, 4), 7);
        EXPECT_EQ(Fg(x, 2), 8);
        EXPECT_EQ(Bg(x, 2), 0);
        EXPECT_EQ(Row(24, 32, 47), "TAB: вход в меню");
        EXPECT_EQ(con::attribute(), MakeAttr(14, 0));
    }
}

// The second Tab opens the bar again without any arrow key, so the highlight on item 2 can only
// come from the remembered position.
TEST(Menu, NextVisitStartsOnTheSameItem) {
    RunProgram(std::vector<int>{Tab} + Right(2) + Esc + Tab);
    EXPECT_EQ(Bg(MenuItemColumns(2).first, 2), 7);
    EXPECT_EQ(Row(23, 4, 12), "═════════");
}

TEST(Menu, HelpIsChosenAndTheEditorComesBack) {
    RunProgram(Choose(Command::Help) + Keys("xy"));
    // Help's window closes on a key; then typing goes to the grid.
    EXPECT_EQ(GridRow(0), "y");
    // The indicator shows the column and then the row, both counted from 1: one typed letter puts
    // the cursor in column 2.
    EXPECT_EQ(Row(23, 4, 12), " 002:001 ");
}

TEST(Menu, GapColumnsAreNeverWritten) {
    // The bar is drawn with backgrounds 0 and 7, so a gap column that still has 2 was not written.
    Fresh();
    con::textbackground(2);
    con::clrscr();
    // The value -1 matches no item, so the bar is drawn without a highlight. The screen is not
    // cleared between the passes, so a gap spoiled by one of them stays visible in the next.
    for (int pos : {-1, 0, AmountPoint - 1}) {
        showmenu(static_cast<int16_t>(pos));
        for (int x = 2; x <= 79; ++x) {
            bool item = false;
            for (int i = 0; i < AmountPoint; ++i)
                item |= x >= MenuItemColumns(i).first && x <= MenuItemColumns(i).last;
            EXPECT_TRUE(item || Bg(x, 2) == 2) << x;
        }
    }
}

// The name has 36 characters; with a blank on each side it fills columns 4 to 41, and the frame
// line goes on in column 42.
TEST(Menu, LongFileNameInMenuMode) {
    RunWithKeys({Tab}, [] {
        std::strcpy(ProgramFileName, "abcdefghijklmnopqrstuvwxyz0123456789");
        workwithmenu();
    });
    EXPECT_EQ(Row(4, 4, 41), " abcdefghijklmnopqrstuvwxyz0123456789 ");
    EXPECT_EQ(Fg(41, 4), 4);
    EXPECT_EQ(Row(4, 42, 42), "═");
}

TEST(Menu, LeavingWithTabBringsBackTheCursorAndIndicator) {
    RunProgram(Keys("ab") + Tab + Tab);
    // Grid column 0 is screen column 2, so after two letters the block cursor stands in column 4.
    EXPECT_EQ(Bg(4, 5), 7);
    EXPECT_EQ(Row(23, 4, 12), " 003:001 ");
    EXPECT_EQ(GridRow(0), "ab");
}
