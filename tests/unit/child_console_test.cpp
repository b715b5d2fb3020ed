// The interpreter of a program's output over the console's screen, fed
// directly: where text lands, its colours, scrolling, the cursor it leaves,
// the second screen, the answers to queries, and the keys for the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "harness.h"
#include "term/child_console.h"
#include "term/child_plain_text.h"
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
    con::move_cursor(x, y);
    BeginChildScreen();
}

// Output as a message can show it: control bytes and those beyond ASCII as
// hexadecimal escapes.
std::string Escaped(const std::string& bytes) {
    std::string shown;
    for (unsigned char c : bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        shown += c >= 0x20 && c < 0x7f ? std::string(1, static_cast<char>(c)) : hex;
    }
    return shown;
}

} // namespace

TEST(ChildScreen, StartsAtTheConsoleCursorAndKeepsCellAttributes) {
    Begin(45, 2);
    con::put_cell(46, 2, Cell{' ', MakeAttr(4, 0)}); // red like a title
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

// A program's output reaches us in pieces of any size: a character cut
// between two of them is still one character.
TEST(ChildScreen, ACharacterCutBetweenTwoPiecesStaysWhole) {
    const std::string out = "abЖ €ж✓x\x1b[31mЖ";
    for (size_t cut = 1; cut < out.size(); ++cut) {
        Begin();
        Feed(out.substr(0, cut));
        Feed(out.substr(cut));
        EndChildScreen();
        EXPECT_EQ(Trim(Row(1)), "abЖ ?ж?xЖ") << cut;
        EXPECT_EQ(Fg(9, 1), 4) << cut;
    }
}

TEST(ChildScreen, LineFeedOnTheLastRowScrollsTheWholeScreen) {
    Begin(1, 25);
    con::put_cell(1, 1, Cell{'T', At(1, 1).attr});
    con::put_cell(1, 2, Cell{'S', At(1, 2).attr});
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

// A scrolling region needs two rows at least; a VT100 ignores any other,
// and the cursor stays where it is.
TEST(ChildScreen, ARegionOfLessThanTwoRowsIsIgnored) {
    struct Case {
        const char* region;
        bool ignored;
    } cases[] = {
        {"\x1b[0;1r", true},  {"\x1b[5;5r", true},  {"\x1b[25;25r", true},   {"\x1b[30;40r", true},
        {"\x1b[10;5r", true}, {"\x1b[3;4r", false}, {"\x1b[20;100r", false}, {"\x1b[r", false},
        {"\x1b[0;0r", false}, {"\x1b[24r", false},
    };
    for (auto c : cases) {
        Begin(10, 10);
        Feed(c.region);
        Feed("X");
        EXPECT_EQ(con::screen_x(), c.ignored ? 11 : 2) << c.region + 1;
        EXPECT_EQ(con::screen_y(), c.ignored ? 10 : 1) << c.region + 1;
        if (c.ignored) {
            Feed("\x1b[1;1H");
            for (int line = 1; line <= 26; ++line) Feed("\r\n" + std::to_string(line));
            EXPECT_EQ(Trim(Row(1)), "2") << c.region + 1;
            EXPECT_EQ(Trim(Row(25)), "26") << c.region + 1;
        }
        EndChildScreen();
    }
}

// The screen has no double-size characters: such lines stay of the usual
// width, so text on them reaches the right edge as on any other line.
TEST(ChildScreen, DoubleSizeLinesKeepTheirWidth) {
    const std::string text = Rep("0123456789", 7);
    for (const char* size : {"\x1b#6", "\x1b#3", "\x1b#4", "\x1b#5"}) {
        Begin(1, 3);
        Feed(std::string(size) + text + "\x1b[3;75H\x1b[K!");
        EndChildScreen();
        EXPECT_EQ(Trim(Row(3)), text + "    !") << size + 1;
        EXPECT_EQ(Trim(Row(4)), "") << size + 1;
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

// ---- What a VT100 does that the interpreter adds to libvterm -----------------
// ESC 7, ESC 8 and ESC c are written \0337, \0338 and \033c: a hex escape
// would take the digit or the letter in.

namespace {

// Each case runs twice: the bytes in one piece, and one byte at a time, as
// a slow program or a full pipe may deliver them.
template <typename Check>
void WholeAndByteByByte(const std::string& bytes, Check check) {
    for (bool split : {false, true}) {
        Begin();
        if (split)
            for (char c : bytes) Feed(std::string(1, c));
        else
            Feed(bytes);
        EndChildScreen();
        check(split ? " (byte by byte)" : "");
    }
}

} // namespace

TEST(ChildScreen, RestoringTheCursorRestoresTheCharacterSet) {
    const std::string line5 = Rep("─", 5);
    struct Case {
        const char* out;
        std::string row1, row3;
    } cases[] = {
        // Line drawing chosen before the save comes back with the cursor.
        {"\x1b(0qqqqq\0337\x1b(B\x1b[3;1HA\0338qqqqq\x1b(B", line5 + line5, "A"},
        {"\x1b(0qqqqq\x1b[s\x1b(B\x1b[3;1HA\x1b[uqqqqq\x1b(B", line5 + line5, "A"},
        // And plain text chosen before the save comes back too.
        {"qq\0337\x1b(0\x1b[3;1Hqq\0338qq", "qqqq", "──"},
        // G1 shifted in with SO, the shift kept with the cursor.
        {"\x1b)0\x0eqq\0337\x0f\x1b[3;1Hqq\0338qq\x0f", "────", "qq"},
        // The second screen saves the cursor as ESC 7 does.
        {"\x1b(0q\x1b[?1049h\x1b(Bx\x1b[?1049lq", "──", ""},
        // Nothing saved, or a reset since: home in plain text.
        {"\x1b(0qq\0338q", "q─", ""},
        {"\x1b(0\0337\033c\0338q", "q", ""},
        // Line drawing right after a letter outside ASCII.
        {"\x1b(0Жqq\x1b(B", "Ж──", ""},
        {"\x1b)0\x0eЖqq\x0f", "Ж──", ""},
        // Designations libvterm does not know change nothing.
        {"\x1b(0\0337\x1b(K\0338q\x1b(Kq", "──", ""},
        // Nor do the designations of 96-character sets, which it ignores.
        {"\x1b-0\x1b.0\x1b/0qq\0337\0338q\x1b(0\x1b/Aq", "qqq─", ""},
    };
    for (const auto& c : cases)
        WholeAndByteByByte(c.out, [&](const std::string& how) {
            EXPECT_EQ(Trim(Row(1)), c.row1) << c.out << how;
            EXPECT_EQ(Trim(Row(3)), c.row3) << c.out << how;
        });
}

TEST(ChildScreen, SavingTheCursorKeepsPositionAndColours) {
    struct Case {
        const char* out;
        int end_x, end_y;
    } cases[] = {
        {"\x1b[31mab\0337\x1b[0;32m\x1b[5;5Hx\0338c", 4, 1},
        {"\x1b[31mab\x1b[s\x1b[0;32m\x1b[5;5Hx\x1b[uc", 4, 1},
    };
    for (const auto& c : cases)
        WholeAndByteByByte(c.out, [&](const std::string& how) {
            EXPECT_EQ(Trim(Row(1)), "abc") << c.out << how;
            EXPECT_EQ(Fg(3, 1), 4) << c.out << how; // red again after the restore
            EXPECT_EQ(Trim(Row(5)), "    x") << c.out << how;
            EXPECT_EQ(Fg(5, 5), 2) << c.out << how;
            EXPECT_EQ(con::screen_x(), c.end_x) << c.out << how;
            EXPECT_EQ(con::screen_y(), c.end_y) << c.out << how;
        });
}

TEST(ChildScreen, ConcealedTextTakesItsBackgroundAsForeground) {
    struct Case {
        const char* out;
        int fg, bg; // of the cell in column 1
    } cases[] = {
        {"\x1b[8mH", 0, 0},
        {"\x1b[44;8mH", 1, 1},
        {"\x1b[8;31;42mH", 2, 2},
        {"\x1b[8;7mH", 1, 1},
        {"\x1b[0;8mH", 0, 0},
        {"\x1b[;8mH", 0, 0},
        {"\x1b[8m\x1b[28mH", 9, 0},
        {"\x1b[8m\x1b[0mH", 9, 0},
        {"\x1b[8m\x1b[mH", 9, 0},
        {"\x1b[8;0mH", 9, 0},
        {"\x1b[38;5;8mH", 8, 0},
        {"\x1b[38:5:8mH", 8, 0},
        {"\x1b[48;2;8;8;8mH", 9, 0},
        {"\x1b[38;2;8;8;170mH", 1, 0},
        {"\x1b[?8mH", 9, 0},
        // Blanks made while concealing keep a foreground for later text.
        {"\x1b[8m\x1b[2J\x1b[0mH", 9, 0},
        {"\x1b[8m\x1b[K\x1b[0mH", 9, 0},
        // Concealment is part of the attributes the cursor saves.
        {"\x1b[8m\0337\x1b[0m\0338H", 0, 0},
        {"\0337\x1b[8m\0338H", 9, 0},
    };
    for (const auto& c : cases)
        WholeAndByteByByte(c.out, [&](const std::string& how) {
            EXPECT_EQ(At(1, 1).ch, 'H') << c.out + 1 << how; // the text is still there
            EXPECT_EQ(Fg(1, 1), c.fg) << c.out + 1 << how;
            EXPECT_EQ(Bg(1, 1), c.bg) << c.out + 1 << how;
        });
    Begin();
    Feed("\x1b[8mHIDDEN\x1b[0m shown");
    EndChildScreen();
    for (int x = 1; x <= 6; ++x) EXPECT_EQ(Fg(x, 1), Bg(x, 1)) << x;
    EXPECT_EQ(Fg(8, 1), 9);
}

TEST(ChildScreen, ColumnModeClearsTheScreenHomesTheCursorAndResetsMargins) {
    const char* five_rows = "1\r\n2\r\n3\r\n4\r\n5";
    struct Case {
        std::string out;
        std::vector<std::string> rows; // rows 1 to 5
        int end_x, end_y;
    } cases[] = {
        {"stale\r\ntext\x1b[10;10H\x1b[?3h", {"", "", "", "", ""}, 1, 1},
        {"stale\r\ntext\x1b[10;10H\x1b[?3l", {"", "", "", "", ""}, 1, 1},
        {"stale\x1b[?3;7h", {"", "", "", "", ""}, 1, 1},
        {"stale\x1b[1;80Hx\x1b[?3h", {"", "", "", "", ""}, 1, 1},
        // The scrolling region is the whole screen again ...
        {std::string("\x1b[2;4r\x1b[?3h") + five_rows + "\x1b[4;1H\nx",
         {"1", "2", "3", "4", "x"},
         2,
         5},
        // ... also for origin mode, which stays on.
        {"\x1b[3;10r\x1b[?6h\x1b[?3hx", {"x", "", "", "", ""}, 2, 1},
        {"\x1b[3;10r\x1b[?6h\x1b[?3h\x1b[3;10r\x1b[2;1Hx", {"", "", "", "x", ""}, 2, 4},
        // Other modes leave the screen as it is.
        {"stale\x1b[?30h", {"stale", "", "", "", ""}, 6, 1},
        {"stale\x1b[?13l", {"stale", "", "", "", ""}, 6, 1},
        {"stale\x1b[3h", {"stale", "", "", "", ""}, 6, 1},
        {"stale\x1b[?3$p", {"stale", "", "", "", ""}, 6, 1},
    };
    for (const auto& c : cases)
        WholeAndByteByByte(c.out, [&](const std::string& how) {
            for (int y = 1; y <= 5; ++y)
                EXPECT_EQ(Trim(Row(y)), c.rows[y - 1]) << c.out << how << " row " << y;
            EXPECT_EQ(Trim(Row(10)), "") << c.out << how;
            EXPECT_EQ(con::screen_x(), c.end_x) << c.out << how;
            EXPECT_EQ(con::screen_y(), c.end_y) << c.out << how;
        });
    Begin(); // the clear is in the colours in force, as any erase
    Feed("stale\x1b[44m\x1b[?3h");
    EndChildScreen();
    EXPECT_EQ(Bg(40, 12), 1);
    EXPECT_EQ(Trim(Row(1)), "");
}

// Output made of the pieces the interpreter acts on, mixed with text, broken
// sequences and strings, gives the same screen however it is cut up.
TEST(ChildScreen, HowOutputIsCutUpChangesNothing) {
    const char* pieces[] = {
        "q",
        "text ",
        "\r\n",
        "\0337",
        "\0338",
        "\x1b[s",
        "\x1b[u",
        "\x1b(0",
        "\x1b(B",
        "\x1b)0",
        "\x0e",
        "\x0f",
        "\x1b[8m",
        "\x1b[0m",
        "\x1b[28m",
        "\x1b[38;5;8m",
        "\x1b[?3h",
        "\x1b[?3l",
        "\x1b[2;9r",
        "\x1b[?6h",
        "\x1b[?6l",
        "\x1b[5;5H",
        "\x1b[?1049h",
        "\x1b[?1049l",
        "\x1b[",
        "\x1b",
        "\x18",
        "\x1b]0;title\x07",
        "\x1bP1$r\x1b\\",
        "\x1b[3\x0e;1m",
        "Жж",
        "\x1b[44m",
        "\033c",
        "\x1b[K",
        "\n\n\n",
        "\x1b[1;80H",
        "\x1b[Ж",
        "\x1b(Жq",
        "\x7f",
        "\x1b[?1048h",
        "\x1b[?1048l",
        "\x1b[?69h",
        "\x1b[?69l",
        "\x1b[2;5s",
        "\x1b[5;5r",
        "\x1b[2b",
        "\033#8",
        "\x1b[8;38;2;1;2;3m",
    };
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 200; ++round) {
        std::string out;
        for (int k = 0; k < 40; ++k) out += pieces[next(std::size(pieces))];
        Begin();
        Feed(out);
        EndChildScreen();
        ScreenImage whole = con::screen();
        int x = con::screen_x(), y = con::screen_y();
        Begin();
        for (size_t at = 0; at < out.size();) {
            size_t n = 1 + next(6);
            Feed(out.substr(at, n));
            at += n;
        }
        EndChildScreen();
        bool same = std::equal(&whole.cells[0][0], &whole.cells[0][0] + ScreenWidth * ScreenHeight,
                               &con::screen().cells[0][0]);
        EXPECT_TRUE(same) << "round " << round;
        EXPECT_EQ(con::screen_x(), x) << "round " << round;
        EXPECT_EQ(con::screen_y(), y) << "round " << round;
    }
}

// Long runs of printable ASCII are drawn in bulk where libvterm would put
// them cell after cell; in pieces shorter than a run it draws, the same
// output takes libvterm's own way. In every mode and character set, and
// with what comes after a run in the same piece, both must leave the same
// cells and answers (the cursor report shows where libvterm's own cursor
// stands, an X after the run whether it waits to wrap).
TEST(ChildScreen, TextDrawnInBulkLandsAsCharacterByCharacter) {
    const std::string text = Rep("ab#q`x~ 0123456789{|}", 9); // changed by some sets
    const char* const before[] = {
        "",
        "\x1b[4h",                                // insert mode
        "\x1b[5;20r\x1b[?69h\x1b[10;60s\x1b[?6h", // origin mode inside margins
        "\x1b[5;20r\x1b[?6h\x1b[?6l\x1b[20;75H",  // and off again
        "\x1b[?7l",                               // no wrap at the end of a row
        "\x1b[3;7r\x1b[7;9H",                     // a scrolling region
        "\x1b(0",                                 // line drawing in G0
        "\x1b)0\x0e",                             // shifted in from G1
        "\x1b*0\x1bN",                            // G2 for one character
        "\x1b+A\x1bo",                            // British, locked in
        "\x1b(\n0",                               // a control inside the sequence
        "\x1b(0\033c",                            // reset after a set
        "\x1b(B\x1b[1;44m",                       // US-ASCII, colours
        "\x1b[8m\x1b[25;78H",                     // concealed, near the end
        "\x1b[7mx\xc3\n",                         // a character left under way
        "\xd0\x96",                               // text begun outside ASCII
    };
    const char* const after[] = {"", "X", "\xcc\x81", "\x1b[3b", "\xc3\xa9z", "\r\n"};
    auto show = [](const std::string& before, const std::string& text, const std::string& after,
                   std::size_t piece) {
        Begin(30, 12);
        for (int x = 1; x <= ScreenWidth; x += 3) con::put_cell(x, 13, Cell{'.', MakeAttr(4, 2)});
        Feed(before);
        for (std::size_t at = 0; at < text.size(); at += piece)
            Feed(at + piece < text.size() ? text.substr(at, piece) : text.substr(at) + after);
        Feed("\x1b[6n");
        std::string answers = ChildInput();
        EndChildScreen();
        return std::make_pair(con::screen(), answers);
    };
    for (const char* b : before)
        for (const char* a : after)
            for (std::size_t length : {8, 60, 161, 300}) {
                std::string run = text.substr(0, length);
                auto [bulk, bulk_answers] = show(b, run, a, run.size());
                auto [pieces, piece_answers] = show(b, run, a, MinPlainText - 1);
                std::string what = Escaped(b) + " + " + std::to_string(length) + " + " + Escaped(a);
                bool same =
                    std::equal(&bulk.cells[0][0], &bulk.cells[0][0] + ScreenWidth * ScreenHeight,
                               &pieces.cells[0][0]);
                EXPECT_TRUE(same) << what;
                EXPECT_EQ(Escaped(bulk_answers), Escaped(piece_answers)) << what;
            }
}

// A character cut short by a control shows where it was cut, a replacement
// ('?') for each of its bytes; libvterm's decoders never keep it, so what
// follows decodes as it would without it, after a single shift too, and a
// run drawn in bulk stays as it is.
TEST(ChildScreen, ACharacterCutShortShowsWhereItWasCut) {
    const std::string run = Rep("a", 30);
    struct Case {
        std::string out, row1, row2;
    } cases[] = {
        {"x\xc3\n" + run, "x?", "  " + run},
        {"x\xe2\x94\nЖ" + run, "x??", "   Ж" + run},
        {"x\xc3\n\x1bN" + run, "x?", "  " + run}, // SS2 takes the first alone
        // The line-drawing set takes the first byte of é alone.
        {"x\xc3\n\x1b*0\x1bN\xc3\xa9" + run, "x?", "  C?" + run},
        // The cursor restored to the top left, a wide character there.
        {"x\xc3\n" + run + "\xc3\x1b[u日", "?", "  " + run + "?"},
    };
    for (const Case& c : cases) {
        Begin();
        Feed(c.out);
        EndChildScreen();
        EXPECT_EQ(Trim(Row(1)), c.row1) << Escaped(c.out);
        EXPECT_EQ(Trim(Row(2)), c.row2) << Escaped(c.out); // a line feed alone
    }
}
