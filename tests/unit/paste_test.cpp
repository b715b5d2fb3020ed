// Pasted text: in the editor it lands as it was copied, in the file-name
// prompt it adds its characters, and everywhere else (the menu, the windows'
// key waits, Exit) it is dropped: a paste never acts as keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/mainloop.h"
#include "commands/commands.h"
#include "commands/prompt.h"
#include "editor/grid.h"
#include "editor/screen.h"
#include "harness.h"
#include "report/errors.h"
#include "shared/cp866.h"
#include "shared/file_names.h"
#include "ui/console.h"
#include "ui/menu.h"

using namespace ternok;
using namespace ternok::test;

namespace {

// The main loop with `script` on a blank grid holding `rows`, the cursor on
// grid row/column `row`/`col` (row visible from the top).
ScriptedBackend& Edit(std::vector<std::pair<unsigned, std::string>> rows, unsigned row,
                      unsigned col, std::vector<int> script) {
    ScriptedBackend& backend = Fresh(std::move(script));
    FillGridWithSpaces();
    for (auto& [r, text] : rows) SetGrid(r, 0, text);
    NumberFirstLine = static_cast<uint8_t>(row > MaxY - 1 ? row - (MaxY - 1) : 0);
    YPos = static_cast<uint8_t>(row - NumberFirstLine);
    XPos = static_cast<uint8_t>(col);
    showscreen();
    try {
        MainLoop();
    } catch (const ScriptEnd&) {
    }
    return backend;
}

// The grid as the rows up to the last non-blank one, trailing blanks dropped.
std::vector<std::string> GridRows() {
    std::vector<std::string> rows;
    for (int r = LastNonBlankRow(); r >= 0; --r) rows.insert(rows.begin(), GridRow(r));
    return rows;
}

const std::string TabIndented = "begin\r"
                                "\tx := 1;\r"
                                "\twhile x < 5 do\r"
                                "\t\tx := x + 1\r"
                                "\tod\r"
                                "end";

} // namespace

// ---- The editor --------------------------------------------------------------------

TEST(PasteInEditor, LandsAsItWasCopied) {
    const std::string r75 = Rep("x", 75);
    struct Case {
        const char* what;
        std::vector<std::pair<unsigned, std::string>> rows;
        unsigned row, col;
        std::string pasted;
        std::vector<std::string> grid;
        unsigned end_row, end_col;
    } cases[] = {
        {"tab-indented code: a TAB is one blank, no indentation added",
         {},
         0,
         0,
         TabIndented,
         {"begin", " x := 1;", " while x < 5 do", "  x := x + 1", " od", "end"},
         5,
         3},
        {"blank-indented code keeps its indentation",
         {},
         0,
         0,
         "if a then\r  b := 1\r  c := 2\rfi",
         {"if a then", "  b := 1", "  c := 2", "fi"},
         3,
         2},
        {"into an indented row: the new rows start in column 0",
         {{0, "    XYZ"}},
         0,
         6,
         "ab\rcd",
         {"    XYab", "cdZ"},
         1,
         2},
        {"a line end at the end leaves the cursor on the new row",
         {{1, "next"}},
         0,
         0,
         "a\r",
         {"a", "", "next"},
         1,
         0},
        {"empty lines are kept", {}, 0, 0, "a\r\r\rb", {"a", "", "", "b"}, 3, 1},
        {"control codes dropped, Cyrillic refused as typed",
         {},
         0,
         0,
         "a\x01\x08\x1b" + Cp866("жЖ") + "b\x7f",
         {"ab\x7f"},
         0,
         3},
        // The c typed into the last column stays under the cursor, so the
        // line end moves it down: Enter there does the same.
        {"a full row loses only the rest of its line, as typing would",
         {{0, r75}},
         0,
         75,
         "abcdef\rxy",
         {r75 + "ab", "xyc"},
         1,
         2},
        {"the last grid row holding text: line ends refused, the text goes on",
         {{107, "z"}},
         0,
         0,
         "a\rb\rc",
         [] {
             std::vector<std::string> g(108);
             g[0] = "abc";
             g[107] = "z";
             return g;
         }(),
         0,
         3},
    };
    for (const Case& c : cases) {
        Edit(c.rows, c.row, c.col, Paste(c.pasted));
        EXPECT_EQ(GridRows(), c.grid) << c.what;
        EXPECT_EQ(CurrentRow(), c.end_row) << c.what;
        EXPECT_EQ(XPos, c.end_col) << c.what;
    }
}

// A long paste scrolls the view like typing, and the screen shows the grid
// afterwards, with the block cursor and the position where the paste ended.
TEST(PasteInEditor, ScrollsAndShowsTheTextOnce) {
    std::string pasted;
    for (int i = 0; i < 30; ++i) pasted += "line " + std::to_string(i) + "\r";
    ScriptedBackend& backend = Edit({}, 0, 0, Paste(pasted + "end"));
    EXPECT_EQ(CurrentRow(), 30u);
    EXPECT_EQ(NumberFirstLine, 13);
    EXPECT_EQ(Row(ZeroY, 2, 8), "line 13");
    EXPECT_EQ(Row(ZeroY + 16, 2, 8), "line 29");
    EXPECT_EQ(Row(ZeroY + 17, 2, 4), "end");
    EXPECT_EQ(Bg(5, ZeroY + 17), 7); // the block cursor after "end"
    EXPECT_EQ(Row(23, 4, 12), " 004:031 ");
    EXPECT_EQ(backend.presents, 2); // the screen before the paste and after it, not per byte
}

// Pasting tab-indented code with New highlighted in the menu memory: no TAB
// opens the menu, no K or M moves it, no line end runs New.
TEST(PasteInEditor, NeverReachesTheMenuOrACommand) {
    std::string pasted = TabIndented + "\r{ K M }\r";
    RunProgram(std::vector<int>{Tab} + Right(1) + Esc + Paste(pasted) + Keys("!"));
    EXPECT_EQ(MenuPosition, 1);
    EXPECT_EQ(GridRows(), (std::vector<std::string>{"begin", " x := 1;", " while x < 5 do",
                                                    "  x := x + 1", " od", "end", "{ K M }", "!"}));
    EXPECT_STREQ(ProgramFileName, "Zero.tnk");
    EXPECT_NE(Row(24).find("TAB: вход в меню"), std::string::npos);
    // The bar inactive, the item the visit left highlighted no longer so.
    EXPECT_EQ(Fg(MenuItemColumns(1).first, 2), DarkGrey);
}

// Keys before and after a paste act as keys; key and predsym are those of
// the last key.
TEST(PasteInEditor, KeysAroundAPasteStayKeys) {
    Edit({}, 0, 0, Keys("a") + Paste("b\rc") + Right(1) + Keys("d") + Enter);
    EXPECT_EQ(GridRows(), (std::vector<std::string>{"ab", "c d"}));
    EXPECT_EQ(CurrentRow(), 2u);
}

// ---- The file-name prompt -------------------------------------------------------------

TEST(PasteInPrompt, AddsItsCharactersAsTypingWould) {
    struct Case {
        const char* what;
        std::vector<int> script;
        bool confirmed;
        std::string name;
    } cases[] = {
        {"characters added, the line end does not confirm",
         std::vector<int>(8, Backspace) + Paste("prog.tnk\r") + Enter, true, "prog.tnk"},
        {"blanks, TAB and Cyrillic refused",
         std::vector<int>(8, Backspace) + Paste("a b\tc" + Cp866("д") + "d") + Enter, true, "abcd"},
        {"no more than 36 characters", Paste(Rep("n", 40)) + Enter, true,
         "Zero.tnk" + Rep("n", 28)},
        {"Esc after a paste still cancels", Paste("x\r") + Esc, false, "Zero.tnkx"},
    };
    for (const Case& c : cases) {
        bool confirmed = false;
        RunWithKeys(c.script, [&] { confirmed = inputfilename(" Чтение "_cp); });
        EXPECT_EQ(confirmed, c.confirmed) << c.what;
        EXPECT_EQ(std::string(WorkFileName), c.name) << c.what;
    }
}

TEST(PasteInPrompt, TheBarShowsThePastedName) {
    RunWithKeys(std::vector<int>(8, Backspace) + Paste("my.tnk"),
                [] { inputfilename(" Запись "_cp); });
    EXPECT_EQ(Row(12, 21, 30), " * my.tnk ");
    EXPECT_EQ(con::screen().cursor_x, 30);
}

// ---- Everything else drops it ---------------------------------------------------------

// Each of these waits for a key: a paste with line ends, TABs, Esc and the
// menu letters must not be it. The key after the paste is what counts.
TEST(PasteElsewhere, IsDroppedByEveryKeyWait) {
    const std::vector<int> paste = Paste("\r\t\x1bKM\r");
    struct Case {
        const char* what;
        void (*command)();
    } cases[] = {
        {"Exit", PointQuit},
        {"ReadMe", PointReadMe},
        {"Help", PointHelp},
        {"an error screen", [] { ErrorManager(201); }},
    };
    for (const Case& c : cases) {
        ScriptedBackend& backend = Fresh(paste + Keys("q"));
        FillGridWithSpaces();
        showscreen();
        int status = 0;
        try {
            c.command();
            status = -1;
        } catch (const ProcessEnd& e) {
            status = e.status;
        } catch (const ScriptEnd&) {
            status = -2;
        }
        EXPECT_EQ(status, -1) << c.what << ": must return after the key, not end or wait on";
        EXPECT_EQ(backend.keys_read, 2) << c.what;
        EXPECT_EQ(backend.next, backend.script.size()) << c.what;
    }
}

TEST(PasteElsewhere, TheMenuIgnoresIt) {
    // Pasted M, K and Enter while the bar is active: the highlight stays, no
    // item runs, and TAB (a key) leaves the menu.
    RunProgram(std::vector<int>{Tab} + Paste("MM\rK\t") + Right(1) + Paste("\r") + Tab + Keys("x"));
    EXPECT_EQ(MenuPosition, 1);
    EXPECT_EQ(GridRows(), (std::vector<std::string>{"x"}));
    EXPECT_STREQ(ProgramFileName, "Zero.tnk");
}

TEST(PasteElsewhere, ExitIsNotConfirmedByAPastedLineEnd) {
    EXPECT_EQ(RunProgram(Choose(Command::Exit) + Paste("\r\r") + Esc + Keys("y")), -1);
    EXPECT_EQ(GridRows(), (std::vector<std::string>{"y"}));
    EXPECT_EQ(RunWithKeys(Paste("\r") + Enter, PointQuit), 0); // the key Enter still does
}
