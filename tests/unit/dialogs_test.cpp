// The windows that only show something: ReadMe, Exit and Help.
#include <gtest/gtest.h>

#include <string>

#include "commands/commands.h"
#include "editor/screen.h"
#include "harness.h"
#include "shared/cp866.h"
#include "ui/console.h"
#include "ui/menu.h"

using namespace ternok;
using namespace ternok::test;

namespace {

// The editor screen with some text on it, as the commands find it.
ScreenImage EditorScreen() {
    // The text goes into the grid first, because showscreen draws from it. The screen is returned
    // by value, so windows opened later do not change the saved picture.
    SetGrid(0, 0, "begin x := 1 end");
    showscreen();
    return con::screen();
}

// Compares characters and attributes only; the cursor's place and visibility are not part of the
// match.
bool SameCells(const ScreenImage& a, const ScreenImage& b) {
    for (int y = 1; y <= ScreenHeight; ++y)
        for (int x = 1; x <= ScreenWidth; ++x)
            if (a.at(x, y).ch != b.at(x, y).ch || a.at(x, y).attr != b.at(x, y).attr) return false;
    return true;
}

// The first and last column of the text on row y between x1 and x2, or
// {0, 0} when the row holds only blanks there.
std::pair<int, int> TextSpan(int y, int x1, int x2) {
    // Columns count from 1, so 0 is free to mean that nothing has been found yet. After the first
    // hit only `last` moves on.
    int first = 0, last = 0;
    for (int x = x1; x <= x2; ++x)
        if (At(x, y).ch != ' ') {
            if (first == 0) first = x;
            last = x;
        }
    return {first, last};
}

} // namespace

// ---- ReadMe ---------------------------------------------------------------------

TEST(ReadMe, ShowsItsLinesOnTheirRowsAndColours) {
    // With no keys the run ends at the window's key wait, so the window is still open when the
    // rows are checked.
    RunWithKeys({}, [] {
        EditorScreen();
        PointReadMe();
    });
    EXPECT_EQ(Row(6, 36, 44), " ReadMe! ");
    EXPECT_EQ(Row(8, 35, 45), "Ternok v1.2");
    EXPECT_EQ(Fg(35, 8), 4);
    EXPECT_EQ(Row(13, 19, 61), "Ternok - это курсовая работа по дисципплине");
    EXPECT_EQ(Row(14, 31, 49), "'Основы трансляции'");
    struct Line {
        int row, color;
    } lines[] = {{10, 9}, {11, 9}, {13, 0}, {14, 0}, {15, 0}, {16, 0}};
    for (auto [row, color] : lines) {
        // The frame's sides are on columns 5 and 75, so 6 to 74 is the inside, and the border
        // signs do not count as text.
        auto [first, last] = TextSpan(row, 6, 74);
        // Stops here on an empty row, because `first` would be 0 and there is no such column to
        // read colours from.
        ASSERT_NE(first, 0) << "row " << row;
        EXPECT_EQ(Fg(first, row), color) << "row " << row;
        EXPECT_EQ(Bg(first, row), 7) << "row " << row;
        EXPECT_LE(last - first + 1, 69) << "row " << row;
        EXPECT_EQ(Row(row, 5, 5), "║");
        EXPECT_EQ(Row(row, 75, 75), "║");
    }
    EXPECT_NE(Row(15).find("TAB"), std::string::npos);
}

TEST(ReadMe, AnyKeyClosesItAndAnExtendedKeyIsTakenWhole) {
    // The arrow key is two codes in the script. All three entries must have the same type for the
    // braced list, which is why Esc is spelled out as a vector.
    for (auto keys : {Keys("q"), Up(1), std::vector<int>{Esc}}) {
        ScreenImage before;
        auto& backend = Fresh(keys);
        // Taken before the window opens, as the picture that closing it must bring back.
        before = EditorScreen();
        PointReadMe();
        // A smaller count would mean that the arrow's scan code was left for the editor; one read
        // more would run off the script and throw.
        EXPECT_EQ(backend.keys_read, static_cast<int>(keys.size()));
        EXPECT_TRUE(SameCells(before, con::screen()));
    }
}

// ---- Exit --------------------------------------------------------------------------

TEST(Exit, ShowsTheQuestionOnItsRows) {
    // PointQuit is run directly and stops at its question, since there is no key to answer it.
    RunWithKeys({}, PointQuit);
    EXPECT_EQ(Row(7, 37, 43), " Выход ");
    EXPECT_EQ(Row(10, 32, 47), "Вы действительно");
    EXPECT_EQ(Row(11, 26, 54), "желаете покинуть прогорамму ?");
    EXPECT_EQ(Row(13, 26, 54), "Нажмите Enter - подтверждение");
    EXPECT_EQ(Row(14, 26, 54), "        Esc   - отмена       ");
    EXPECT_EQ(Fg(32, 10), 0);
    EXPECT_EQ(Bg(32, 10), 7);
}

TEST(Exit, EnterEndsWithStatusZero) {
    EXPECT_EQ(RunWithKeys({Enter}, PointQuit), 0);
    EXPECT_EQ(RunProgram(Choose(Command::Exit) + Enter), 0);
}

// An extended key whose scan code is 13 is not Enter.
TEST(Exit, EveryOtherKeyCancelsAndLeavesTheScreenAsItWas) {
    for (auto keys :
         {std::vector<int>{Esc}, Keys("y"), Keys(" "), std::vector<int>{0, 13}, Down(1)}) {
        // A new picture for each key, because the comparison below needs the screen just before
        // the question is asked.
        ScreenImage before;
        auto& backend = Fresh(keys);
        before = EditorScreen();
        PointQuit();
        // Both codes of {0, 13} must be read as one key. Taken singly, the 13 would look like
        // Enter.
        EXPECT_EQ(backend.keys_read, static_cast<int>(keys.size()));
        EXPECT_TRUE(SameCells(before, con::screen()));
    }
}

TEST(Exit, CancelledThroughTheMenuNothingReachesTheText) {
    EXPECT_EQ(RunProgram(Choose(Command::Exit) + Right(1) + Keys("x")), -1);
    EXPECT_EQ(GridRow(0), "x");
}

// ---- Help ---------------------------------------------------------------------------

namespace {

// The frame of the open help window, found from its top-left corner.
struct Frame {
    // All zeros means that no frame was found; real positions start at 1.
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

Frame FindFrame() {
    Frame f;
    // Goes row by row, so the first hit is the topmost corner. The break leaves only the inner
    // loop; the x1 test in the outer one ends the search. Background 7 tells the window's frame
    // from other frame signs on the screen.
    for (int y = 1; y <= ScreenHeight && f.x1 == 0; ++y)
        for (int x = 1; x <= ScreenWidth; ++x)
            if (Row(y, x, x) == "╔" && Bg(x, y) == 7) {
                f.x1 = x;
                f.y1 = y;
                break;
            }
    // The other two corners are looked for along the top row and down the left side, and the last
    // match on each is kept.
    for (int x = f.x1; x <= ScreenWidth; ++x)
        if (Row(f.y1, x, x) == "╗" && Bg(x, f.y1) == 7) f.x2 = x;
    for (int y = f.y1; y <= ScreenHeight; ++y)
        if (Row(y, f.x1, f.x1) == "╚" && Bg(f.x1, y) == 7) f.y2 = y;
    return f;
}

} // namespace

TEST(Help, AWindowOnTheScreenWithItsLinesInside) {
    RunWithKeys({}, [] {
        EditorScreen();
        PointHelp();
    });
    Frame f = FindFrame();
    ASSERT_NE(f.x1, 0);
    EXPECT_GE(f.x1, 1);
    EXPECT_LE(f.x2, 80);
    EXPECT_LE(f.y2, 24);
    // As much of the screen beneath on each side, so that no half of the
    // editor's frame stands beside it.
    EXPECT_EQ(f.x1 - 1, ScreenWidth - f.x2);
    EXPECT_NE(Row(f.y1).find(" Помощь "), std::string::npos);
    std::string all;
    for (int y = f.y1 + 1; y < f.y2; ++y) {
        EXPECT_EQ(Row(y, f.x1, f.x1), "║") << y;
        EXPECT_EQ(Row(y, f.x2, f.x2), "║") << y;
        EXPECT_EQ(Row(y, f.x1 + 1, f.x1 + 1), " ") << y; // a margin on each side
        EXPECT_EQ(Row(y, f.x2 - 1, f.x2 - 1), " ") << y;
        all += Row(y, f.x1 + 1, f.x2 - 1) + "\n";
    }
    for (const char* word : {"Enter", "Backspace", "TAB", "Esc", "preproc.exe", "scaner.exe",
                             "compiler.exe", "текущей папке", "begin",
                             "while условие do операторы od", "output(выражение)", "до 500 лексем"})
        EXPECT_NE(all.find(word), std::string::npos) << word;
    // Each menu item with a help line, as the menu's table words it.
    for (const MenuItem& item : MenuItems) {
        if (item.help.empty()) continue;
        std::string told = Utf8(item.caption);
        told += " - ";
        told += Utf8(std::string(item.help));
        EXPECT_NE(all.find(told), std::string::npos) << told;
    }
}

// What a student would otherwise have to guess: the examples and how to
// open one, the keyboard layout, where the indicator's numbers come from,
// how the tools get into a folder and how one of one's own is checked,
// where a discarded text and a program's output are kept, how to stop a
// program, the version, and the language's rules.
TEST(Help, TellsWhatAStudentWouldHaveToGuess) {
    RunWithKeys({}, [] {
        EditorScreen();
        PointHelp();
    });
    Frame f = FindFrame();
    ASSERT_NE(f.x1, 0);
    std::string all;
    for (int y = f.y1 + 1; y < f.y2; ++y) all += Row(y, f.x1 + 1, f.x2 - 1) + "\n";
    for (const char* fact : {"Summa",
                             "Factor",
                             "Primes",
                             "Fibo",
                             "Nod .tnk",
                             "правят Backspace",
                             "раскладку клавиатуры смените на латинскую",
                             "столбец:строка",
                             "в сообщениях трансляторов сначала строка",
                             "ternok-workspace ПАПКА.",
                             "сверяет с ним ternok-check",
                             "Новой, Чтением или Выходом без Записи",
                             "ИМЯ.save",
                             "ИМЯ.save.1",
                             "открывает Чтение",
                             "Ctrl+C - остановить",
                             "ИМЯ.com.out",
                             "латинские буквы, цифры и _",
                             "не ключевые слова",
                             "перевод строки",
                             "Ввода нет",
                             "and, or и not нет",
                             "; перед end, od, fi и else можно",
                             "if (a < b) - ошибка",
                             "if (a + 1) < b - верно"})
        EXPECT_NE(all.find(fact), std::string::npos) << fact;
    EXPECT_NE(Row(f.y1).find(" Помощь - Ternok " TERNOK_VERSION " "), std::string::npos);
    EXPECT_NE(Row(f.y2).find(" Нажмите любую клавишу ... "), std::string::npos);
    // The groups in their colours: keys black, menu items light blue, files
    // red, the language blue; the language's second column on column 41.
    struct {
        const char* starts;
        int color;
    } groups[] = {{"Enter", 0}, {"ReadMe!", 9}, {"Что программа вывела", 4}, {"Программа:", 1}};
    for (auto g : groups) {
        int y = f.y1 + 1;
        while (y < f.y2 && Row(y, f.x1 + 2).rfind(g.starts, 0) != 0) ++y;
        ASSERT_LT(y, f.y2) << g.starts;
        EXPECT_EQ(Fg(f.x1 + 2, y), g.color) << g.starts;
        EXPECT_EQ(Bg(f.x1 + 2, y), 7) << g.starts;
        if (g.color == 1) {
            EXPECT_EQ(Row(y, 41, 46), "Имена:");
        }
    }
}

TEST(Help, AnyKeyClosesItAndTheEditorScreenComesBack) {
    // One plain key and one of two codes, so that both ways of closing the window are covered.
    for (auto keys : {Keys("h"), Left(1)}) {
        ScreenImage before;
        auto& backend = Fresh(keys);
        before = EditorScreen();
        PointHelp();
        EXPECT_EQ(backend.keys_read, static_cast<int>(keys.size()));
        // The whole screen is compared, so a trace of the window anywhere would show.
        EXPECT_TRUE(SameCells(before, con::screen()));
    }
}
