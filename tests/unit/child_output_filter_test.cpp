// What a program's output may do to the terminal parser: sequences that
// crash it unfiltered, through the whole child-output path, and the filter's
// own rewriting byte by byte, the same however the output is cut.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "term/child_console.h"
#include "term/child_output_filter.h"
#include "term/printable_run.h"
#include "ui/console.h"

using namespace ternok;
using namespace ternok::test;

namespace {

// The filter's output for `in` given in pieces of `cut` bytes (0: whole).
std::string Filtered(const std::string& in, std::size_t cut = 0) {
    ChildOutputFilter filter;
    std::string out;
    char piece[MaxFilteredPiece];
    for (std::size_t at = 0; at < in.size();) {
        std::size_t n = cut == 0 ? in.size() - at : std::min(cut, in.size() - at);
        FilterStep step = FilterChildOutput(filter, in.data() + at, n, piece);
        EXPECT_LE(step.taken, MaxFilterInput);
        EXPECT_GT(step.taken, 0u);
        out.append(piece, step.written);
        at += step.taken;
    }
    return out;
}

std::string Params(int n, const std::string& each, char separator) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? std::string(1, separator) : "") + each;
    return s;
}

// Feeds `bytes` in pieces of `cut` bytes (0: whole) from the top left of a
// cleared screen. Each piece is a block of its own, so that the sanitizers
// see a read beyond it.
void Feed(const std::string& bytes, std::size_t cut = 0) {
    Fresh();
    con::textcolor(7);
    con::clrscr();
    BeginChildScreen();
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t n = cut == 0 ? bytes.size() - at : std::min(cut, bytes.size() - at);
        std::vector<char> piece(bytes.begin() + at, bytes.begin() + at + n);
        FeedChildScreen(piece.data(), n);
        at += n;
    }
}

// The same, then "OK".
void Show(const std::string& bytes, std::size_t cut = 0) {
    Feed(bytes, cut);
    FeedChildScreen("OK", 2);
    EndChildScreen();
}

} // namespace

// Each of these brought the editor down with the text in it, inside the
// parser; afterwards the output goes on where it should.
TEST(ChildOutputFilter, OutputThatCrashedTheParserIsShownSafely) {
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t cut;
        int x, y;          // where "OK" starts
        const char* shown; // what stands there
    } cases[] = {
        {"17 empty parameters", "\x1b[" + std::string(17, ';') + "m", 0, 1, 1, "OK"},
        {"seventeen 1; before H", "ab\x1b[" + Rep("1;", 17) + "H", 0, 1, 1, "OK"},
        {"a private mode with 20 parameters", "\x1b[?" + Params(20, "25", ';') + "h", 0, 1, 1,
         "OK"},
        {"40 colon-separated values", "\x1b[38:" + Params(40, "2", ':') + "m", 0, 1, 1, "OK"},
        {"parameters cut over many writes", "ab\x1b[" + Rep("1;", 40) + "H", 1, 1, 1, "OK"},
        {"a value beyond the parser's long", "\x1b[" + std::string(40, '9') + "C", 0, 80, 1, "O"},
        {"a title of 12 MB in one write", "\x1b]0;" + std::string(12 << 20, 't') + "\a", 0, 1, 1,
         "OK"},
        {"4 MB of text in one write", std::string(4 << 20, ' ') + "\x1b[H", 0, 1, 1, "OK"},
        {"a string's ESC at the end of one write, its ST at the start of the next",
         "\x1b]0;a\x01"
         "b\x1b\\",
         8, 1, 1, "OK"},
        {"control bytes between a string's ESC and its ST", "\x1b]0;ab\x1b\n\\", 0, 1, 2, "OK"},
        {"a NUL between a string's ESC and its ST", std::string("\x1bPab\x1b\0\\", 7), 0, 1, 1,
         "OK"},
        {"REP before any character (it never ended)", "\x1b[9b", 0, 1, 1, "OK"},
        {"REP of a lone combining mark", "\x1b[3C\xcc\x81\x1b[9b", 0, 4, 1, "OK"},
        {"C1 controls as UTF-8 text, then erasing (the cursor was off the screen)",
         "\xc2\x85\xc2\x85\x1b[K", 0, 3, 1, "OK"},
        {"a status request the parser answers with a number for a string", "\x1bP$qt\x1b\\", 0, 1,
         1, "OK"},
        {"a one-row region dropped between the parameters of a broken sequence",
         "\x1b[" + std::string(8, ';') + "\x1b[25r" + std::string(12, ';'), 0, 13, 1, "OK"},
        {"a character begun before a line-drawing set and completed after it by a C1 byte, "
         "then a tab stop (set before the parser's memory)",
         "\x1b(0\xc2"
         "9\r\x8d\x1bH",
         0, 2, 1, "OK"},
        {"broken UTF-8 between escapes, then REP (it never ended)",
         "\x1bt\xcd\x1bh \xf9\x1b[Z\x1bp\xad\x1b[b", 0, 3, 1, "OK"},
    };
    alarm(60); // a REP that never ends ends the test here
    for (const Case& c : cases) {
        Show(c.bytes, c.cut);
        int len = static_cast<int>(std::string(c.shown).size());
        EXPECT_EQ(Row(c.y, c.x, c.x + len - 1), c.shown) << c.what;
    }
    alarm(0);
}

// libvterm 0.1.4 repeats the last character it was given as text, for ever
// when that took no cell (or there was none since it started): the
// environment must not hang with it, and a REP of a character still works.
TEST(ChildOutputFilter, RepeatsOnlyACharacterThatTakesACell) {
    struct Case {
        const char* out;
        std::string row1;
    } cases[] = {
        {"\x1b[b", ""},
        {"\x1b[3b", ""},
        {"\x1b[0b", ""},
        {"\xcc\x81\x1b[bx", "x"}, // a combining accent has no width
        {"\033#8\x1b[b", Rep("E", 80)},
        {"\x1b[2J\x1b[bab", "ab"},
        // Once there is a character, it is repeated.
        {"ab\x1b[3b", "abbbb"},
        {"ab\033c\x1b[2b", "bb"},
        {"ab\033#8\x1b[b", "EEb" + Rep("E", 77)},
    };
    alarm(60); // a REP that never ends ends the test here
    for (const Case& c : cases)
        for (std::size_t cut : {0, 1}) {
            Feed(c.out, cut);
            EndChildScreen();
            EXPECT_EQ(Trim(Row(1)), c.row1) << c.out << (cut ? " (byte by byte)" : "");
        }
    alarm(0);
}

TEST(ChildOutputFilter, RewritesOnlyWhatTheParserCannotHold) {
    const std::string R = "\xef\xbf\xbd"; // U+FFFD
    const std::string sixteen = Params(16, "1", ';');
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"text and UTF-8 pass", "ab Жё\xe2\x94\x80\xf0\x9f\x98\x80",
         "ab Жё\xe2\x94\x80\xf0\x9f\x98\x80"},
        {"each invalid byte becomes a replacement", "ab\xff\xc0 \x9b", "ab" + Rep(R, 2) + " " + R},
        {"so does each of an overlong form, a surrogate, a code beyond U+10FFFF",
         "\xc0\xaf\xe0\x80\xaf\xed\xa0\x80\xf4\x90\x80\x80", Rep(R, 12)},
        {"and of a character cut short by a control, a sequence or ASCII",
         "\xe2\x94\n\xf0\x9f\x1b[m\xd0"
         "a",
         Rep(R, 2) + "\n" + Rep(R, 2) + "\x1b[m" + R + "a"},
        {"16 parameters are kept", "\x1b[" + sixteen + "m", "\x1b[" + sixteen + "m"},
        {"the 17th and later are dropped", "\x1b[" + sixteen + ";2;3;4m", "\x1b[" + sixteen + "m"},
        {"empty ones count", "\x1b[" + std::string(20, ';') + "H",
         "\x1b[" + std::string(15, ';') + "H"},
        {"colons count as separators", "\x1b[38:" + Params(20, "2", ':') + "m",
         "\x1b[38:" + Params(15, "2", ':') + "m"},
        {"a leader and intermediates stay", "\x1b[?" + Params(18, "7", ';') + " q",
         "\x1b[?" + Params(16, "7", ';') + " q"},
        {"values beyond the largest are cut to it", "\x1b[99999999999999999999;70000;65535C",
         "\x1b[65535;65535;65535C"},
        {"leading zeros go", "\x1b[007;0m", "\x1b[7;0m"},
        {"a control byte inside a sequence is carried out there", "\x1b[1\n2H", "\x1b[\n12H"},
        {"ESC cancels a sequence with its digits", "\x1b[12\x1b[3m", "\x1b[\x1b[3m"},
        {"CAN cancels one", "\x1b[12\x18x", "\x1b[\x18x"},
        {"NUL and DEL go everywhere", std::string("a\0b\x7f\x1b[1\0m", 9), "ab\x1b[1m"},
        {"strings with their terminators", "\x1b]0;t\x1b\\\x1b]2;u\a", "\x1b]0;t\x1b\\\x1b]2;u\a"},
        {"a DCS string other than a known request is cancelled", "\x1bP$qt\x1b\\\x1bPq\a",
         "\x1bP$qt\x18\x1bPq\x18"},
        {"so is a request a control byte cuts", "\x1bP$q\nm\x1b\\", "\x1bP$q\nm\x18"},
        {"controls after a string's ESC go first", "\x1b]0;t\x1b\r\n\\", "\x1b]0;t\r\n\x1b\\"},
        {"a bell there would end the string early", "\x1b]0;t\x1b\a\\", "\x1b]0;t\x1b\\"},
        {"ESC then something else leaves the string", "\x1b]0;t\x1b[2J", "\x1b]0;t\x1b[2J"},
        {"ESC ESC leaves it too",
         "\x1b]0;t\x1b\x1b"
         "c",
         "\x1b]0;t\x1b\x1b"
         "c"},
        {"escape sequences with intermediates", "\x1b(B\x1b#8\x1b%G", "\x1b(B\x1b#8\x1b%G"},
        {"REP of a character", "a\x1b[5b", "a\x1b[5b"},
        {"REP of a line of a box", "\xe2\x94\x80\x1b[H\x1b[9b", "\xe2\x94\x80\x1b[H\x1b[9b"},
        {"REP before any character is cancelled", "\x1b[5b", "\x1b[5\x18"},
        {"so is REP after a combining mark", "a\xcc\x81\x1b[3b", "a\xcc\x81\x1b[3\x18"},
        {"REP after broken UTF-8 repeats its replacement", "\xe2\x94\x1b[3b",
         Rep(R, 2) + "\x1b[3b"},
        {"a REP with a leader is something else", "\x1b[?5b", "\x1b[?5b"},
        {"a C1 control as UTF-8 text shows as ?", "a\xc2\x85\xc2\x9f\xc2\xa0", "a??\xc2\xa0"},
        {"one cut by a control byte is none", "\xc2\n\x85", R + "\n" + R},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Filtered(c.in), c.out) << c.what;
        EXPECT_EQ(Filtered(c.in, 1), c.out) << c.what << ", byte by byte";
        EXPECT_EQ(Filtered(c.in, 3), c.out) << c.what << ", three bytes at a time";
    }
}

// A status request is still answered, unless it came in pieces the parser
// cannot put together.
TEST(ChildOutputFilter, KnownStatusRequestsAreAnswered) {
    struct Case {
        std::string request;
        std::size_t cut;
        bool answered;
    } cases[] = {
        {"\x1bP$qm\x1b\\", 0, true},
        {"\x1bP$qr\a", 0, true},
        {"\x1bP$qm\x1b\\", 4, false},
        {"\x1bP$qz\x1b\\", 0, false},
    };
    for (const Case& c : cases) {
        Feed(c.request, c.cut);
        EXPECT_EQ(ChildInput().find("$r") != std::string::npos, c.answered)
            << c.request.substr(1) << " cut " << c.cut;
        EndChildScreen();
    }
}

// The ESC of a string never ends a piece; a piece never holds more than the
// parser is given at once.
TEST(ChildOutputFilter, PiecesNeverEndInsideAStringTerminator) {
    ChildOutputFilter filter;
    char piece[MaxFilteredPiece];
    std::string in = "\x1b]0;title\x1b";
    FilterStep step = FilterChildOutput(filter, in.data(), in.size(), piece);
    EXPECT_EQ(std::string(piece, step.written), "\x1b]0;title");
    step = FilterChildOutput(filter, "\\x", 2, piece);
    EXPECT_EQ(std::string(piece, step.written), "\x1b\\x");

    std::string flood(5 * MaxFilterInput + 7, 'x');
    std::vector<std::size_t> sizes;
    for (std::size_t at = 0; at < flood.size();) {
        step = FilterChildOutput(filter, flood.data() + at, flood.size() - at, piece);
        sizes.push_back(step.written);
        at += step.taken;
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{2048, 2048, 2048, 2048, 2048, 7}));
}

// Every byte may become three, a character held back from the step before
// included: the largest piece is just that.
TEST(ChildOutputFilter, APieceHoldsEveryByteAsAReplacement) {
    ChildOutputFilter filter;
    char piece[MaxFilteredPiece];
    EXPECT_EQ(FilterChildOutput(filter, "\xf0\x90\x80", 3, piece).written, 0u);
    std::string invalid(MaxFilterInput, '\xff');
    FilterStep step = FilterChildOutput(filter, invalid.data(), invalid.size(), piece);
    EXPECT_EQ(step.written, MaxFilteredPiece);
    EXPECT_EQ(std::string(piece, 3), "\xef\xbf\xbd");
}

// Printable ASCII goes through the filter in runs: wherever a piece ends,
// inside a run or beside it, the filter's states go on as byte by byte.
TEST(ChildOutputFilter, RunsOfTextCutAnywhereGiveTheSameOutput) {
    const std::string cases[] = {
        "plain text\r\nand more " + Rep("x", 40),
        "text\x1b[12;" + Rep("4", 9) + "Hafter",
        "a\x1b[3bb\x1b[2b", // REP of the last of a run
        "\xcc\x81"
        "abc\x1b[4b", // a run makes a REP good again
        "ab\xc2\x85"
        "cd\xc2",                           // a C1 control between runs
        "\xe2\x94" + Rep("y", 20) + "\x80", // a character cut short by a run
        "\x1b]0;" + Rep("t", 30) + "\x1b\\after",
        "\x1bP$q" + Rep("m", 12) + "\x1b\\x",
    };
    for (const std::string& in : cases) {
        const std::string whole = Filtered(in);
        for (std::size_t at = 1; at < in.size(); ++at) {
            ChildOutputFilter filter;
            std::string out;
            char piece[MaxFilteredPiece];
            for (std::size_t from : {std::size_t{0}, at}) {
                std::size_t to = from == 0 ? at : in.size();
                FilterStep step = FilterChildOutput(filter, in.data() + from, to - from, piece);
                out.append(piece, step.written);
            }
            EXPECT_EQ(out, whole) << in << " cut at " << at;
        }
    }
}

// A run ends at the first byte outside 0x20 to 0x7e, wherever it stands in
// the eight bytes taken at once.
TEST(ChildOutputFilter, APrintableRunEndsAtTheFirstOtherByte) {
    const char others[] = {'\0', '\x1f', '\x7f', '\x80', '\xa0', '\xff'};
    for (std::size_t at = 0; at < 20; ++at)
        for (char other : others)
            for (char before : {' ', '~'}) {
                std::string text(at, before);
                text += other;
                text += "tail!~ \x1b";
                EXPECT_EQ(PrintableRun(text.data(), text.size()), at)
                    << "byte " << int(static_cast<unsigned char>(other)) << " at " << at;
                EXPECT_EQ(PrintableRun(text.data(), at), at);
            }
}
