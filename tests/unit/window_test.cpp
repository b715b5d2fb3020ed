// Pop-up windows: their rectangles, their look and the exact restore of the
// screen beneath them.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "shared/cp866.h"
#include "ui/console.h"
#include "ui/window.h"

using namespace ternok;
using namespace ternok::test;

namespace {

// Every cell different from its neighbours in code and colours, so a cell
// put back in the wrong place shows.
void PaintPattern() {
    // The code stays within 33 to 232 and the attribute below 128. Cell (1,1) gets code 43 and
    // attribute 6, its right neighbour 46 and 7.
    for (int y = 1; y <= ScreenHeight; ++y)
        for (int x = 1; x <= ScreenWidth; ++x)
            con::put_cell(x, y,
                          Cell{static_cast<uint8_t>(33 + (x * 3 + y * 7) % 200),
                               static_cast<uint8_t>((x + y * 5) % 128)});
}

ScreenImage Cells() { return con::screen(); }

bool SameCells(const ScreenImage& a, const ScreenImage& b) {
    for (int y = 1; y <= ScreenHeight; ++y)
        for (int x = 1; x <= ScreenWidth; ++x)
            if (a.at(x, y).ch != b.at(x, y).ch || a.at(x, y).attr != b.at(x, y).attr) return false;
    return true;
}

// Length and width go to open_window as they are. The corners are inclusive, so a window covers
// one column and one row more than its sizes say. In the table x1 is 40 - length / 2 in whole
// numbers: 45 gives 18, and x2 is 18 + 45 = 63.
struct Box {
    int length, width, x1, y1, x2, y2;
};

// The windows the program opens, and an odd length.
const Box Boxes[] = {{70, 13, 5, 6, 75, 19},
                     {40, 10, 20, 7, 60, 17},
                     {54, 10, 13, 7, 67, 17},
                     {45, 13, 18, 6, 63, 19}};

void* NoMemory(std::size_t) { return nullptr; }

} // namespace

TEST(Window, CoversItsRectangleAndPutsEveryCellBack) {
    for (const Box& b : Boxes) {
        Fresh();
        PaintPattern();
        ScreenImage before = Cells();
        open_window(b.length, b.width, " T "_cp);
        for (int y = 1; y <= ScreenHeight; ++y)
            for (int x = 1; x <= ScreenWidth; ++x) {
                bool inside = x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2;
                // Inside, only the background is compared, since border and title have characters
                // of their own; outside, the attribute must still be the painted one. Characters
                // outside are compared after closing, by SameCells.
                if (inside)
                    ASSERT_EQ(Bg(x, y), 7) << b.length << " at " << x << "," << y;
                else
                    ASSERT_EQ(At(x, y).attr, before.at(x, y).attr) << b.length << " at " << x;
            }
        EXPECT_EQ(Row(b.y1, b.x1, b.x1), "╔") << b.length;
        EXPECT_EQ(Row(b.y2, b.x2, b.x2), "╝") << b.length;
        EXPECT_EQ(Row(b.y1 + 1, b.x1 + 1, b.x2 - 1), std::string(b.length - 1, ' '));
        EXPECT_EQ(Fg(b.x1, b.y2), 15);
        EXPECT_EQ(con::attribute(), MakeAttr(0, 7));
        close_window(b.length, b.width);
        EXPECT_TRUE(SameCells(before, Cells())) << b.length;
        EXPECT_EQ(con::attribute() >> 4, 0);
        EXPECT_EQ(memory, nullptr);
    }
}

TEST(Window, TitleSitsCentredOnTheTopBorder) {
    Fresh();
    open_window(40, 10, " Выход "_cp);
    // Columns 20 to 60 are 41 cells; less two corners and the 7 of the title, 32 remain, 16 on
    // each side. So the title starts at 37 and the cursor is left just after it, at 44.
    EXPECT_EQ(Row(7, 20, 60), "╔" + Rep("═", 16) + " Выход " + Rep("═", 16) + "╗");
    EXPECT_EQ(Fg(37, 7), 15);
    EXPECT_EQ(Bg(37, 7), 7);
    EXPECT_EQ(con::screen_x(), 44);
    EXPECT_EQ(con::screen_y(), 7);
}

TEST(Window, RestoresEvenWhenTheHeapRefuses) {
    Fresh();
    SetWindowAllocator(NoMemory);
    PaintPattern();
    ScreenImage before = Cells();
    open_window(70, 13, " ReadMe! "_cp);
    // The pattern has attribute 100 here, which is background 6, so a 7 can only come from the
    // window.
    EXPECT_EQ(Bg(40, 12), 7);
    close_window(70, 13);
    EXPECT_TRUE(SameCells(before, Cells()));
}

TEST(Window, OffScreenSizesTouchNothing) {
    // One size is larger than the screen, the other negative; opening and closing are checked
    // separately, as each gets the sizes anew.
    for (int8_t size : {int8_t{100}, int8_t{-3}}) {
        Fresh();
        PaintPattern();
        ScreenImage before = Cells();
        open_window(size, size, " X ");
        EXPECT_TRUE(SameCells(before, Cells())) << int{size};
        close_window(size, size);
        EXPECT_TRUE(SameCells(before, Cells())) << int{size};
    }
}

TEST(Window, ClosingWithOtherSizesNeverReadsPastTheBlock) {
    Fresh();
    PaintPattern();
    open_window(10, 4, " s ");
    close_window(70, 13); // larger than what was saved: nothing is put back
    // The small window still stands: the painted background here was 6.
    EXPECT_EQ(Bg(40, 12), 7);
    EXPECT_EQ(memory, nullptr);
}
