// The file-name prompt: its window, the bar and the edit rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/prompt.h"
#include "harness.h"
#include "shared/cp866.h"
#include "shared/file_names.h"
#include "ui/console.h"

using namespace ternok;
using namespace ternok::test;

namespace {

// What one run of the prompt left behind, copied out so that the next run cannot change it.
struct Outcome {
    int status; // -1 when the prompt ended by itself or the script ran out
    bool confirmed;
    std::string name;
};

Outcome Prompt(std::vector<int> keys) {
    bool confirmed = false;
    // If the keys run out first, inputfilename does not return and confirmed stays false, just as
    // after Esc. Checks on an open prompt rely on this: their scripts have no closing key.
    int status = RunWithKeys(std::move(keys), [&] { confirmed = inputfilename(" Чтение "_cp); });
    return Outcome{status, confirmed, WorkFileName};
}

} // namespace

TEST(Prompt, OpensWithTheCurrentNameInTheBar) {
    Prompt({});
    EXPECT_EQ(Row(7, 36, 43), " Чтение ");
    EXPECT_EQ(Row(10, 31, 48), "Введите имя файла:");
    EXPECT_EQ(Row(14, 26, 54), "Нажмите Enter - подтверждение");
    EXPECT_EQ(Row(15, 26, 54), "        Esc   - отмена       ");
    EXPECT_EQ(Row(12, 21, 59), " * Zero.tnk" + std::string(28, ' '));
    EXPECT_EQ(Bg(20, 12), 7);
    EXPECT_EQ(Bg(21, 12), 1);
    EXPECT_EQ(Bg(59, 12), 1);
    EXPECT_EQ(Bg(60, 12), 7);
    EXPECT_EQ(Fg(22, 12), 15);
    EXPECT_EQ(Fg(24, 12), 15);
    EXPECT_EQ(Fg(31, 10), 0);
    EXPECT_TRUE(con::screen().cursor_visible);
    // The name starts in column 24, after the blank, star and blank in 21 to 23, so its 8
    // characters put the cursor in 32.
    EXPECT_EQ(con::screen().cursor_x, 32);
    EXPECT_EQ(con::screen().cursor_y, 12);
}

TEST(Prompt, EditsTheNameAtItsEndOnly) {
    // The limit is 36 characters: Zero.tnk has 8, so 28 of the 30 letters fit. After a Backspace
    // there is room for the b, but the c is refused again. An extended key with scan code 13 or 27
    // must not pass for Enter or Esc.
    struct Case {
        const char* what;
        std::vector<int> keys;
        bool confirmed;
        std::string name;
    } cases[] = {
        {"Enter keeps the name", {Enter}, true, "Zero.tnk"},
        {"Esc cancels", Keys("abc") + Esc, false, "Zero.tnkabc"},
        {"Backspace then typing", std::vector<int>(3, Backspace) + Keys("pas") + Enter, true,
         "Zero.pas"},
        {"empty name confirmed", std::vector<int>(12, Backspace) + Enter, true, ""},
        {"Backspace on an empty name", std::vector<int>(9, Backspace) + Keys("a") + Enter, true,
         "a"},
        {"space, TAB, control codes and CP866 letters refused",
         Keys(" \t\x01\x7f") + 0x86 + 0xff + 0x80 + Keys("x") + Enter, true, "Zero.tnk\x7fx"},
        {"extended keys ignored, also with scan code 13",
         Left(2) + Up(1) + std::vector<int>{0, 13, 0, 27, 0, 83} + Keys("z") + Enter, true,
         "Zero.tnkz"},
        {"the 37th character refused", Keys(Rep("a", 30)) + Enter, true, "Zero.tnk" + Rep("a", 28)},
        {"Backspace makes room for one more", Keys(Rep("a", 30)) + Backspace + Keys("bc") + Enter,
         true, "Zero.tnk" + Rep("a", 27) + "b"},
    };
    for (const Case& c : cases) {
        Outcome o = Prompt(c.keys);
        EXPECT_EQ(o.status, -1) << c.what;
        EXPECT_EQ(o.confirmed, c.confirmed) << c.what;
        // After a cancel the buffer's content is not part of the contract, so the name counts only
        // when confirmed.
        if (c.confirmed) {
            EXPECT_EQ(o.name, c.name) << c.what;
        }
        // Even a confirmed name goes to WorkFileName alone; the program's own name is left to the
        // caller.
        EXPECT_STREQ(ProgramFileName, "Zero.tnk") << c.what;
    }
}

TEST(Prompt, StartsFromTheProgramNameWhateverTheBufferHeld) {
    bool confirmed = false;
    RunWithKeys(Keys("\b\bx") + Enter, [&] {
        // Longer than the name that replaces it, so a leftover tail would show in the result. From
        // p.tnk, two Backspaces and an x then make p.tx.
        std::strcpy(WorkFileName, "a-much-longer-name-left-by-a-report.tnk");
        std::strcpy(ProgramFileName, "p.tnk");
        confirmed = inputfilename(" Запись "_cp);
    });
    EXPECT_TRUE(confirmed);
    EXPECT_STREQ(WorkFileName, "p.tx");
}

TEST(Prompt, BackspaceWipesTheRemovedCharacterFromTheBar) {
    Prompt(Keys("\b\b"));
    EXPECT_EQ(Row(12, 24, 32), "Zero.t   ");
    EXPECT_EQ(con::screen().cursor_x, 30);
}

TEST(Prompt, AFullNameFillsTheBar) {
    // These 28 letters bring the name to exactly 36 characters, columns 24 to 59, which leaves the
    // cursor just past them in 60.
    Prompt(Keys(Rep("q", 28)));
    EXPECT_EQ(Row(12, 24, 59), "Zero.tnk" + Rep("q", 28));
    EXPECT_EQ(Bg(60, 12), 1); // the trailing blank of the name
    EXPECT_EQ(con::screen().cursor_x, 60);
}

TEST(Prompt, ClosesWithTheScreenBackAndTheCursorHidden) {
    for (int last : {Enter, Esc}) {
        // The script ends with the closing key, so the prompt returns before the keys run out and
        // can be called directly.
        Fresh(Keys("ab") + last);
        con::textbackground(3);
        con::clrscr();
        // A copy, not a reference, or the screen would be compared with itself. Background 3 makes
        // any cell the window failed to restore stand out.
        ScreenImage before = con::screen();
        inputfilename(" Чтение "_cp);
        for (int y = 1; y <= ScreenHeight; ++y)
            for (int x = 1; x <= ScreenWidth; ++x)
                ASSERT_EQ(At(x, y).attr, before.at(x, y).attr) << x << "," << y;
        EXPECT_EQ(Row(12), std::string(80, ' '));
        EXPECT_FALSE(con::screen().cursor_visible);
        EXPECT_EQ(con::attribute() >> 4, 0);
    }
}
