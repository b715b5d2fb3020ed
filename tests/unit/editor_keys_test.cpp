// The key handlers driven through the main loop: movement and scrolling,
// insertion, line splitting, deletion and joining.
#include <gtest/gtest.h>

#include <string>

#include "app/mainloop.h"
#include "editor/grid.h"
#include "editor/screen.h"
#include "harness.h"
#include "ui/console.h"

using namespace ternok;
using namespace ternok::test;

namespace {

// The third member is left out by tests that don't care about scrolling: {30, 0} shows rows 13 to
// 30 with the cursor on the bottom one, while {30, 0, 30} puts row 30 at the top, where a move up
// must scroll.
struct Start {
    unsigned row = 0, col = 0;
    int first = -1; // the grid row on visible row 0; -1: as low as the row allows
};

// Runs the main loop with `keys` on a blank grid holding `rows` (grid row ->
// text) and the cursor on grid row/column `at` (scrolled so the row is
// visible), as after a redraw.
void Edit(std::vector<std::pair<unsigned, std::string>> rows, Start at, std::vector<int> keys) {
    // Fresh leaves the grid cells zero, not blank, so the grid is filled with spaces first and the
    // rows are laid over it; the other order would wipe them.
    Fresh(std::move(keys));
    FillGridWithSpaces();
    for (auto& [r, text] : rows) SetGrid(r, 0, text);
    // Row 30 gives 30 - 17 = 13, which puts the cursor on visible row 17; row 5 needs no scrolling
    // and gives 0.
    NumberFirstLine = static_cast<uint8_t>(at.first >= 0       ? at.first
                                           : at.row > MaxY - 1 ? at.row - (MaxY - 1)
                                                               : 0);
    // An explicit first row must lie from at.row - 17 to at.row: a larger one would wrap in the
    // unsigned subtraction, a smaller one would put the cursor below the text area.
    YPos = static_cast<uint8_t>(at.row - NumberFirstLine);
    XPos = static_cast<uint8_t>(at.col);
    showscreen();
    try {
        // The script running out ends the loop by ScriptEnd, so the grid, cursor and screen stay
        // as the last key left them for the checks.
        MainLoop();
    } catch (const ScriptEnd&) {
    }
}

// Nine characters with the column first, both numbers counted from 1: column 77 on row 107 reads "
// 078:108 ".
std::string Indicator() { return Row(23, 4, 12); }

// The text area row of visible row v, as shown, trailing blanks removed;
// the block cursor (a blank on light grey) shows as '_'.
std::string Shown(int v) {
    // The cursor hides the character under it, so "r30" with the cursor in column 0 comes back as
    // "_30". Trimming comes after the substitution, so blanks left of a cursor beyond the text
    // survive, as in "abc  _".
    std::string s;
    for (int x = 2; x <= 79; ++x)
        s += Bg(x, ZeroY + v) == 7 ? std::string("_") : Row(ZeroY + v, x, x);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

} // namespace

// ---- Movement -----------------------------------------------------------------

TEST(Movement, EdgesChangeNothing) {
    RunProgram(Left() + Up());
    EXPECT_EQ(XPos, 0);
    EXPECT_EQ(YPos, 0);
    EXPECT_EQ(NumberFirstLine, 0);
    EXPECT_EQ(Indicator(), " 001:001 ");
    // 77 of the 100 presses reach the last column and the other 23 must change nothing.
    RunProgram(Right(100));
    EXPECT_EQ(XPos, 77);
    EXPECT_EQ(Indicator(), " 078:001 ");
}

TEST(Movement, DownMovesThenScrollsToTheLastRowAndStops) {
    RunProgram(Down(17));
    EXPECT_EQ(YPos, 17);
    EXPECT_EQ(NumberFirstLine, 0);
    // The first 17 presses move the cursor to the bottom of the text area and the other 90 scroll,
    // which gives row 90 + 17 = 107.
    RunProgram(Down(107) + Right(77));
    EXPECT_EQ(YPos, 17);
    EXPECT_EQ(NumberFirstLine, 90);
    EXPECT_EQ(Indicator(), " 078:108 ");
    EXPECT_EQ(Bg(79, 22), 7); // the block cursor on the last cell
    RunProgram(Down(120));
    EXPECT_EQ(NumberFirstLine, 90);
    EXPECT_EQ(CurrentRow(), 107u);
}

TEST(Movement, ScrollingShowsTheRightRows) {
    // Of 30 presses 17 move and 13 scroll, so grid row 13 comes to the top and row 30 to the
    // bottom.
    Edit({{13, "r13"}, {30, "r30"}, {12, "r12"}}, {0, 0}, Down(30));
    EXPECT_EQ(NumberFirstLine, 13);
    EXPECT_EQ(Shown(0), "r13");
    EXPECT_EQ(Shown(17), "_30");
    // The start shows rows 13 to 30. 17 presses bring the cursor to the top and the eighteenth
    // scrolls to row 12, so the bottom row is then the blank grid row 29.
    Edit({{13, "r13"}, {30, "r30"}, {12, "r12"}}, {30, 0}, Up(18));
    EXPECT_EQ(NumberFirstLine, 12);
    EXPECT_EQ(YPos, 0);
    EXPECT_EQ(Shown(0), "_12");
    EXPECT_EQ(Shown(17), "");
}

TEST(Movement, VerticalMovesKeepTheColumnAndRepaintTheOldCell) {
    // Column 5 is screen column 7, and grid rows 2 and 3 are screen rows 7 and 8. The cursor ends
    // on row 2, so the "f" it covered on row 3 must be back in the text's colours.
    Edit({{3, "abcdefgh"}}, {0, 5}, Down(3) + Up(1));
    EXPECT_EQ(XPos, 5);
    EXPECT_EQ(YPos, 2);
    EXPECT_EQ(Bg(7, 7), 7);
    EXPECT_EQ(Row(8, 7, 7), "f"); // the block cursor left grid row 3
    EXPECT_EQ(Bg(7, 8), 0);
    EXPECT_EQ(Fg(7, 8), 3);
}

// ---- Typing ---------------------------------------------------------------------

TEST(Typing, InsertsAndPushesTheRowRight) {
    Edit({{0, "abc"}}, {0, 1}, Keys("XY"));
    EXPECT_EQ(GridRow(0), "aXYbc");
    EXPECT_EQ(Shown(0), "aXY_c");
    EXPECT_EQ(XPos, 3);
    EXPECT_EQ(Indicator(), " 004:001 ");
}

TEST(Typing, FullRowRefusesKeysWhereverTheCursorIs) {
    // A row counts as full once column 77 is occupied, even with 77 blanks before it, because an
    // insertion would push that last character out.
    std::string full(77, ' ');
    full += 'z';
    Edit({{0, full}}, {0, 3}, Keys("q"));
    EXPECT_EQ(Cell866(0, 3), ' ');
    EXPECT_EQ(XPos, 3);
}

TEST(Typing, AtColumn0TheLastTextCellMovesIntoColumn77) {
    std::string row(77, 'a');
    row[76] = 'z';
    Edit({{0, row}}, {0, 0}, Keys(" "));
    EXPECT_EQ(Cell866(0, 0), ' ');
    EXPECT_EQ(Cell866(0, 77), 'z');
    EXPECT_EQ(XPos, 1);
}

TEST(Typing, LastColumnTakesOneCharacterAndTheCursorStays) {
    // The "a" fills column 77 and the cursor has nowhere further to go; the row is now full, so
    // the "b" is refused rather than written over it.
    Edit({}, {0, 77}, Keys("ab"));
    EXPECT_EQ(Cell866(0, 77), 'a');
    EXPECT_EQ(XPos, 77);
}

TEST(Typing, OnlyCodes32To127AreInserted) {
    // 1-31 other than the dispatched ones, Esc, and CP866 codes (negative as key).
    Edit({}, {0, 0},
         {1, 7, 27, 31, 128, 160, 255, 0, 59, 0, 83, 0, 0, 32, 127, 'H', 'K', 'M', 'P'});
    // The zero pairs are extended keys and insert nothing. H, K, M and P share their codes with
    // the arrows' scan codes but arrive without a leading zero, so they are text: six characters
    // in all.
    EXPECT_EQ(GridRow(0), std::string(" \x7fHKMP"));
    EXPECT_EQ(XPos, 6);
}

// ---- Enter -------------------------------------------------------------------------

TEST(Enter, SplitsAtTheCursorAndIndents) {
    // The cursor goes to the indent of the row that was split, but the tail is put down from
    // column 0: splitting "    abc def" at column 8 gives "def" with the cursor in column 4, just
    // past it. A blank row has no indent, so the cursor goes to column 0.
    struct Case {
        std::string row;
        unsigned col;
        std::string above, below;
        unsigned xpos;
        std::string shown; // visible row 4, the new one
    } cases[] = {
        {"    abc", 7, "    abc", "", 4, "    _"},        // end of an indented row
        {"    abc def", 8, "    abc", "def", 4, "def _"}, // middle of an indented row
        {"    abc", 0, "", "    abc", 4, "    _bc"},      // column 0 moves the row down
        {"", 5, "", "", 0, "_"},                          // a blank row
    };
    for (auto& c : cases) {
        // The "next" below shows that the rows under the split move down by one instead of being
        // overwritten.
        Edit({{3, c.row}, {4, "next"}}, {3, c.col}, {Enter});
        EXPECT_EQ(GridRow(3), c.above) << c.row;
        EXPECT_EQ(GridRow(4), c.below) << c.row;
        EXPECT_EQ(GridRow(5), "next") << c.row;
        EXPECT_EQ(XPos, c.xpos) << c.row;
        EXPECT_EQ(CurrentRow(), 4u) << c.row;
        EXPECT_EQ(Shown(4), c.shown) << c.row;
    }
}

TEST(Enter, RefusedWhileTheLastRowHoldsText) {
    // Opening a row would push row 107 off the end of the grid, so the split is refused and
    // neither text nor cursor changes.
    Edit({{3, "abc"}, {107, "x"}}, {3, 1}, {Enter});
    EXPECT_EQ(GridRow(3), "abc");
    EXPECT_EQ(CurrentRow(), 3u);
    EXPECT_EQ(XPos, 1);
    Edit({{107, "x"}}, {107, 0}, {Enter});
    EXPECT_EQ(GridRow(107), "x");
    EXPECT_EQ(XPos, 0);
}

TEST(Enter, OnRow106MovesTheTailIntoRow107) {
    Edit({{106, "abcdef"}}, {106, 3}, {Enter});
    EXPECT_EQ(GridRow(106), "abc");
    EXPECT_EQ(GridRow(107), "def");
    EXPECT_EQ(CurrentRow(), 107u);
}

TEST(Enter, OnBlankRow107GoesToColumn0AndOpensNothing) {
    // No row follows 107, so nothing is opened. The cursor goes to column 0 and does not take the
    // indent of 2 from the row above.
    Edit({{106, "  x"}}, {107, 9}, {Enter});
    EXPECT_EQ(XPos, 0);
    EXPECT_EQ(CurrentRow(), 107u);
    EXPECT_EQ(GridRow(106), "  x");
    EXPECT_EQ(LastNonBlankRow(), 106);
}

TEST(Enter, OnVisibleRow17Scrolls) {
    // The new row 18 lies below the visible rows, so the first row shown becomes 1 and the cursor
    // stays on visible row 17.
    Edit({{17, "abc"}}, {17, 1}, {Enter});
    EXPECT_EQ(NumberFirstLine, 1);
    EXPECT_EQ(YPos, 17);
    EXPECT_EQ(Shown(16), "a");
    EXPECT_EQ(Shown(17), "_c");
}

// ---- Backspace --------------------------------------------------------------------

TEST(Backspace, AtTheStartOfTheTextDoesNothing) {
    Edit({{1, "below"}}, {0, 0}, {Backspace});
    EXPECT_EQ(GridRow(1), "below");
    EXPECT_EQ(CurrentRow(), 0u);
}

TEST(Backspace, DeletesLeftOfTheCursor) {
    struct Case {
        std::string row;
        unsigned col;
        std::string after, shown;
    } cases[] = {
        {"abc", 1, "bc", "_c"}, {"abc", 6, "abc", "abc  _"}, // right of the text: a space goes
    };
    for (auto& c : cases) {
        Edit({{2, c.row}}, {2, c.col}, {Backspace});
        EXPECT_EQ(GridRow(2), c.after);
        EXPECT_EQ(XPos, c.col - 1);
        EXPECT_EQ(Shown(2), c.shown);
    }
    // With the cursor in column 77 the "y" in column 76 goes, the "z" takes its place and a blank
    // fills the end of the row.
    std::string full(76, 'a');
    full += "yz";
    Edit({{2, full}}, {2, 77}, {Backspace});
    EXPECT_EQ(Cell866(2, 76), 'z');
    EXPECT_EQ(Cell866(2, 77), ' ');
}

TEST(Backspace, RemovesTheBlankRowAbove) {
    // Row 3 is blank, so it is taken out instead of joined: the rows from 4 on move up by one and
    // row 107 is left blank.
    Edit({{2, "two"}, {4, "four"}, {107, "last"}}, {4, 0}, {Backspace});
    EXPECT_EQ(GridRow(3), "four");
    EXPECT_EQ(GridRow(106), "last");
    EXPECT_EQ(GridRow(107), "");
    EXPECT_EQ(CurrentRow(), 3u);
    EXPECT_EQ(Shown(3), "_our");
}

TEST(Backspace, RemovingOnVisibleRow0ScrollsUp) {
    // Row 29, just above the window, is removed and the text takes its number, so the window must
    // follow to keep the cursor visible.
    Edit({{30, "text"}}, {30, 0, 30}, {Backspace});
    EXPECT_EQ(NumberFirstLine, 29);
    EXPECT_EQ(YPos, 0);
    EXPECT_EQ(GridRow(29), "text");
    EXPECT_EQ(Shown(0), "_ext");
}

TEST(Backspace, BelowAFullRowDoesNothing) {
    std::string full(78, 'f');
    Edit({{0, full}, {1, "abc"}}, {1, 0}, {Backspace});
    EXPECT_EQ(GridRow(1), "abc");
    EXPECT_EQ(CurrentRow(), 1u);
}

TEST(Backspace, JoinsAShortRow) {
    Edit({{0, "abc"}, {1, "    def"}}, {1, 0}, {Backspace});
    EXPECT_EQ(GridRow(0), "abc    def");
    EXPECT_EQ(GridRow(1), "");
    EXPECT_EQ(CurrentRow(), 0u);
    EXPECT_EQ(XPos, 3);
}

TEST(Backspace, JoinsTheFirstPartOfALongRow) {
    // 70 characters leave 8 free cells, so "01234567" moves up and the other 12 characters shift
    // to column 0 of their own row. The cursor stops at the seam, column 70.
    std::string above(70, 'a'); // last character in column 69
    std::string below = "0123456789ABCDEFGHIJ";
    Edit({{4, above}, {5, below}}, {5, 0}, {Backspace});
    EXPECT_EQ(GridRow(4), above + "01234567");
    EXPECT_EQ(GridRow(5), "89ABCDEFGHIJ");
    EXPECT_EQ(XPos, 70);
    EXPECT_EQ(CurrentRow(), 4u);
}

TEST(Backspace, JoiningABlankRowOnlyMovesTheCursor) {
    // The row above holds text, so this is a join and not a removal: the blank row stays and "xyz"
    // keeps its row number.
    Edit({{0, "abc"}, {2, "xyz"}}, {1, 0}, {Backspace});
    EXPECT_EQ(GridRow(0), "abc");
    EXPECT_EQ(GridRow(1), "");
    EXPECT_EQ(GridRow(2), "xyz");
    EXPECT_EQ(XPos, 3);
}

TEST(Backspace, JoinOnVisibleRow0Scrolls) {
    Edit({{29, "ab"}, {30, "cd"}}, {30, 0, 30}, {Backspace});
    EXPECT_EQ(NumberFirstLine, 29);
    EXPECT_EQ(YPos, 0);
    EXPECT_EQ(Shown(0), "ab_d");
    EXPECT_EQ(XPos, 2);
}

// ---- The main loop's dispatch ----------------------------------------------------

TEST(MainLoop, ArrowsOnlyAsExtendedKeys) {
    RunProgram(Down(1) + Keys("H"));
    EXPECT_EQ(CurrentRow(), 1u);
    EXPECT_EQ(GridRow(1), "H");
}

TEST(MainLoop, ExtendedBackspaceTabEnterDispatchLikeOrdinaryOnes) {
    // The pair 0, 8 deletes the "b" and the pair 0, 13 opens row 1.
    RunProgram(Keys("ab") + std::vector<int>{0, 8} + std::vector<int>{0, 13});
    EXPECT_EQ(GridRow(0), "a");
    EXPECT_EQ(CurrentRow(), 1u);
}

TEST(MainLoop, ZeroScanCodeIsSkippedWithoutRedraw) {
    // The fourth present belongs to the key wait at which the script runs out.
    auto& backend = Fresh(std::vector<int>{0, 0, 'a'});
    try {
        RunTernok();
    } catch (const ScriptEnd&) {
    }
    EXPECT_EQ(GridRow(0), "a");
    EXPECT_EQ(backend.presents, 4); // one per getch: nothing redrawn between 0, 0 and 'a'
}

// The handlers repaint cells in whatever colour is in force: after any
// command, window or screen, the loop has put the text's colours back.
TEST(MainLoop, HandlersRepaintInTheTextsColoursWhateverCameBefore) {
    struct Case {
        const char* before;
        std::vector<int> keys;
    } cases[] = {
        {"nothing", {}},
        {"a menu visit left with Esc", std::vector<int>{Tab, Esc}},
        {"the ReadMe window", Choose(Command::ReadMe) + 'x'},
        {"the Help window", Choose(Command::Help) + 'x'},
        {"a prompt cancelled", Choose(Command::Read) + Esc},
        {"an error screen", Choose(Command::Read) + Keys("/nonexistent") + Enter + 'x'},
    };
    for (const Case& c : cases) {
        // The keys take the text through "abXcd" and back to "abcd", then split it into "ab" and
        // "cd", so inserting, deleting, splitting and moving each repaint cells before the colours
        // are checked.
        RunProgram(c.keys + Keys("abcd") + Left(2) + Keys("X") + Backspace + Enter + Up(1) +
                   Down(1));
        ASSERT_EQ(GridRow(0), "ab") << c.before;
        ASSERT_EQ(GridRow(1), "cd") << c.before;
        for (unsigned y = ZeroY; y <= ZeroY + 1; ++y)
            for (unsigned x = ZeroX; x < ZeroX + 2; ++x) {
                if (x == ZeroX + XPos && y == ZeroY + YPos) continue; // the block cursor
                int cx = static_cast<int>(x), cy = static_cast<int>(y);
                EXPECT_EQ(Fg(cx, cy), TextColour) << c.before << " at " << x << "," << y;
                EXPECT_EQ(Bg(cx, cy), TextBackground) << c.before << " at " << x << "," << y;
            }
    }
}

// ---- The grid's blank rows ---------------------------------------------------------

TEST(Grid, BlankRowsAndTheLastNonBlankRow) {
    // An x in column 77 alone must make its row non-blank, so the last column counts too; -1
    // stands for a grid with no text.
    struct Case {
        std::vector<std::pair<unsigned, unsigned>> cells; // row, column set to 'x'
        unsigned row;
        int16_t blank, last;
    } cases[] = {
        {{}, 5, 1, -1},
        {{{5, 77}}, 5, 0, 5},
        {{{0, 0}, {80, 3}}, 40, 1, 80},
        {{{107, 0}}, 107, 0, 107},
    };
    for (auto& c : cases) {
        Fresh();
        FillGridWithSpaces();
        for (auto [r, col] : c.cells) Cell866(r, col) = 'x';
        EXPECT_EQ(zerostring(static_cast<int16_t>(c.row)), c.blank);
        EXPECT_EQ(LastNonBlankRow(), c.last);
    }
    Cell866(3, 10) = 255; // the CP866 no-break space is not blank
    EXPECT_EQ(zerostring(3), 0);
}
