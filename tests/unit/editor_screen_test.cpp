// The editor screen after start-up, cell by cell, and its redraws.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "editor/grid.h"
#include "editor/screen.h"
#include "harness.h"
#include "shared/file_names.h"
#include "ui/console.h"

using namespace ternok;
using namespace ternok::test;

// The start screen the end-to-end test holds the real editor to, from the
// same file.
TEST(EditorScreen, StartScreenCharacters) {
    // With no keys the run ends at the first key wait, which leaves the start screen untouched.
    RunProgram({});
    std::ifstream expected(TERNOK_SCENARIOS "/start_screen/start.screen");
    ASSERT_TRUE(expected.is_open());
    std::string line;
    for (int y = 1; y <= ScreenHeight; ++y) {
        // Rows past the end of the file are expected to be blank, so a short file cannot let
        // leftover text pass.
        if (!std::getline(expected, line)) line.clear();
        EXPECT_EQ(Trim(Row(y)), Trim(line)) << "row " << y;
    }
}

TEST(EditorScreen, StartScreenColours) {
    RunProgram({});
    // Many samples sit in pairs on either side of a colour change: on row 4 the name and its two
    // blanks take columns 4 to 13 in colour 4, and columns 3 and 14 belong to the frame in colour
    // 7.
    struct Case {
        int x, y, fg, bg;
    } cases[] = {
        {1, 1, 8, 0},   {35, 1, 8, 0},   {36, 1, 4, 0},   {43, 1, 4, 0},  {44, 1, 8, 0},
        {1, 2, 8, 0},   {4, 2, 8, 0},    {5, 2, 8, 0},    {77, 2, 8, 0},  {80, 2, 8, 0},
        {80, 3, 8, 0},  {1, 4, 7, 0},    {3, 4, 7, 0},    {4, 4, 4, 0},   {13, 4, 4, 0},
        {14, 4, 7, 0},  {1, 12, 7, 0},   {80, 12, 7, 0},  {3, 5, 3, 0},   {79, 22, 3, 0},
        {3, 23, 7, 0},  {4, 23, 3, 0},   {12, 23, 3, 0},  {13, 23, 7, 0}, {1, 24, 4, 0},
        {80, 24, 4, 0}, {32, 24, 14, 0}, {47, 24, 14, 0},
    };
    for (auto c : cases) {
        EXPECT_EQ(Fg(c.x, c.y), c.fg) << c.x << "," << c.y;
        EXPECT_EQ(Bg(c.x, c.y), c.bg) << c.x << "," << c.y;
    }
    for (int x = 1; x <= 80; ++x) EXPECT_EQ(Bg(x, 25), 0);
}

TEST(EditorScreen, BlockCursorAndHiddenHardwareCursorAtStart) {
    RunProgram({});
    EXPECT_EQ(At(2, 5).ch, ' ');
    EXPECT_EQ(Bg(2, 5), 7); // background 15 shows light grey
    EXPECT_EQ(Bg(3, 5), 0);
    EXPECT_FALSE(con::screen().cursor_visible);
}

TEST(EditorScreen, ShowscreenShowsScrolledGridAndCp866Cells) {
    Fresh();
    FillGridWithSpaces();
    SetGrid(90, 0, "first shown");
    SetGrid(107, 77, "z");
    Cell866(95, 0) = 160; // а
    Cell866(95, 1) = 255; // no-break space shows blank
    // Grid row 90 now falls on screen row 5, row 95 on screen row 10 and row 107 on screen row 22.
    NumberFirstLine = 90;
    showscreen();
    EXPECT_EQ(Row(5, 2, 12), "first shown");
    EXPECT_EQ(Row(10, 2, 2), "а");
    EXPECT_EQ(At(3, 10).ch, 255);
    EXPECT_EQ(Row(22, 79, 79), "z");
    EXPECT_EQ(con::attribute(), MakeAttr(3, 0));
}

TEST(EditorScreen, LongAndShorterFileNames) {
    Fresh();
    FillGridWithSpaces();
    // The name fills columns 5 to 40. The blank after it in column 41 still has the name's colour,
    // and the frame resumes in column 42.
    std::strcpy(ProgramFileName, "abcdefghijklmnopqrstuvwxyz0123456789"); // 36 characters
    showscreen();
    EXPECT_EQ(Row(4, 1, 43), "╔══ abcdefghijklmnopqrstuvwxyz0123456789 ══");
    EXPECT_EQ(Fg(41, 4), 4);
    EXPECT_EQ(Fg(42, 4), 7);
    // The second redraw must draw the frame over what is left of the longer name.
    std::strcpy(ProgramFileName, "a.b");
    showscreen();
    EXPECT_EQ(Row(4, 1, 12), "╔══ a.b ════");
}

TEST(EditorScreen, ShowprogramtextOverwritesTheBlockCursor) {
    // After two characters the cursor stands on screen column 4. Drawing the text alone paints
    // that cell as an ordinary blank, so the block cursor is gone until something draws it again.
    RunProgram(Keys("ab"));
    showprogramtext();
    EXPECT_EQ(Row(5, 2, 4), "ab ");
    EXPECT_EQ(Bg(4, 5), 0);
    EXPECT_EQ(Fg(4, 5), 3);
}
