// What the terminal draws for a cell: glyphs in character sets that have or
// lack the screens' characters, and the DOS colours as curses colours,
// pairs and bold.

// The curses colour names only, not its function-like macros.
#define NCURSES_NOMACROS
#include <ncursesw/curses.h>

#include <gtest/gtest.h>

#include <set>

#include "terminal/terminal_style.h"

using namespace ternok;

namespace {

// Character sets as the terminal's locale may have them.
bool Unicode(char32_t) { return true; }
bool Ascii(char32_t u) { return u >= 0x20 && u < 0x7f; }
// Cyrillic and a few signs, no box drawing (as CP1251).
bool CyrillicOnly(char32_t u) {
    return Ascii(u) || (u >= 0x400 && u <= 0x45f) || u == U'№' || u == U'°' || u == U'·';
}
// Russian letters and box drawing, no Ukrainian letters, no arrows (as KOI8-R).
bool CyrillicAndBoxes(char32_t u) {
    return Ascii(u) || (u >= U'А' && u <= U'я') || u == U'Ё' || u == U'ё' ||
           (u >= 0x2500 && u <= 0x259f) || u == U'°' || u == U'∙' || u == U'√' || u == U'■';
}

} // namespace

TEST(TerminalStyle, GlyphsInUnicode) {
    struct {
        uint8_t code;
        char32_t ch;
    } cases[] = {
        {'A', 'A'},  {201, U'╔'}, {205, U'═'}, {187, U'╗'}, {186, U'║'}, {200, U'╚'}, {188, U'╝'},
        {16, U'►'},  {17, U'◄'},  {127, U'⌂'}, {128, U'А'}, {159, U'Я'}, {160, U'а'}, {239, U'я'},
        {241, U'ё'}, {176, U'░'}, {219, U'█'}, {255, U' '}, {0, U' '},
    };
    for (auto c : cases) EXPECT_EQ(GlyphFor(c.code, Unicode), Glyph::Char(c.ch)) << int(c.code);
}

// What a character set lacks comes from the line-drawing set (frames and
// blocks), from Latin letters (letters) or from ASCII (arrows and signs).
TEST(TerminalStyle, GlyphsACharacterSetLacks) {
    using L = LineGlyph;
    const Latin ya{"ya", "a"}, ye{"Ye", "E"}, shch{"shch", "s", "sch"}, soft{"'", ""};
    struct {
        const char* set;
        bool (*shows)(char32_t);
        uint8_t code;
        Glyph glyph;
    } cases[] = {
        {"ascii", Ascii, 'A', Glyph::Char('A')},
        {"ascii", Ascii, ' ', Glyph::Char(' ')},
        {"ascii", Ascii, 255, Glyph::Char(' ')},
        {"ascii", Ascii, 0, Glyph::Char(' ')},
        {"ascii", Ascii, 201, Glyph::Line(L::ULCorner)},
        {"ascii", Ascii, 187, Glyph::Line(L::URCorner)},
        {"ascii", Ascii, 200, Glyph::Line(L::LLCorner)},
        {"ascii", Ascii, 188, Glyph::Line(L::LRCorner)},
        {"ascii", Ascii, 205, Glyph::Line(L::HLine)},
        {"ascii", Ascii, 186, Glyph::Line(L::VLine)},
        {"ascii", Ascii, 196, Glyph::Line(L::HLine)},
        {"ascii", Ascii, 179, Glyph::Line(L::VLine)},
        {"ascii", Ascii, 204, Glyph::Line(L::LTee)},
        {"ascii", Ascii, 185, Glyph::Line(L::RTee)},
        {"ascii", Ascii, 206, Glyph::Line(L::Plus)},
        {"ascii", Ascii, 219, Glyph::Line(L::Block)},
        {"ascii", Ascii, 220, Glyph::Line(L::Block)},
        {"ascii", Ascii, 16, Glyph::Char('>')},
        {"ascii", Ascii, 17, Glyph::Char('<')},
        {"ascii", Ascii, 127, Glyph::Char('^')},
        {"ascii", Ascii, 252, Glyph::Char('N')},
        {"ascii", Ascii, 239, Glyph::Letters(ya)},
        {"ascii", Ascii, 233, Glyph::Letters(shch)},
        {"ascii", Ascii, 236, Glyph::Letters(soft)},
        {"ascii", Ascii, 242, Glyph::Letters(ye)},
        {"cyrillic only", CyrillicOnly, 239, Glyph::Char(U'я')},
        {"cyrillic only", CyrillicOnly, 242, Glyph::Char(U'Є')},
        {"cyrillic only", CyrillicOnly, 252, Glyph::Char(U'№')},
        {"cyrillic only", CyrillicOnly, 201, Glyph::Line(L::ULCorner)},
        {"cyrillic only", CyrillicOnly, 16, Glyph::Char('>')},
        {"cyrillic and boxes", CyrillicAndBoxes, 239, Glyph::Char(U'я')},
        {"cyrillic and boxes", CyrillicAndBoxes, 201, Glyph::Char(U'╔')},
        {"cyrillic and boxes", CyrillicAndBoxes, 176, Glyph::Char(U'░')},
        {"cyrillic and boxes", CyrillicAndBoxes, 242, Glyph::Letters(ye)},
        {"cyrillic and boxes", CyrillicAndBoxes, 252, Glyph::Char('N')},
        {"cyrillic and boxes", CyrillicAndBoxes, 17, Glyph::Char('<')},
    };
    for (auto c : cases)
        EXPECT_EQ(GlyphFor(c.code, c.shows), c.glyph) << c.set << ": " << int(c.code);
}

// No code is ever drawn as '?', whatever the character set lacks.
TEST(TerminalStyle, NoCodeIsAQuestionMarkUnlessItIsOne) {
    for (auto shows : {Unicode, Ascii, CyrillicOnly, CyrillicAndBoxes})
        for (int c = 0; c < 256; ++c) {
            if (c == '?') continue;
            Glyph g = GlyphFor(static_cast<uint8_t>(c), shows);
            EXPECT_NE(g.ch, U'?') << c;
            EXPECT_TRUE(g.line != LineGlyph::None || g.spelt() || shows(g.ch)) << c;
        }
}

// The table: every letter of the code page has a spelling; the brief form
// is at most one letter.
TEST(TerminalStyle, EveryLetterHasLatinLetters) {
    for (int c = 128; c < 256; ++c) {
        bool letter = c < 176 || (c >= 224 && c < 248);
        Latin l = LatinOf(static_cast<uint8_t>(c));
        EXPECT_EQ(!l.latin.empty(), letter) << c;
        EXPECT_LE(l.brief.size(), 1u) << c;
        for (char ch : l.latin) EXPECT_TRUE(ch > 32 && ch < 127) << c;
    }
}

// A DOS colour shows as the terminal's colour of the same name, a bright
// one as the bright form of it.
TEST(TerminalStyle, DosColoursShowAsTheCursesColoursOfTheirNames) {
    struct {
        const char* name;
        int dos;
        short curses;
        bool bright;
    } cases[] = {
        {"black", 0, COLOR_BLACK, false},       {"blue", 1, COLOR_BLUE, false},
        {"green", 2, COLOR_GREEN, false},       {"cyan", 3, COLOR_CYAN, false},
        {"red", 4, COLOR_RED, false},           {"magenta", 5, COLOR_MAGENTA, false},
        {"brown", 6, COLOR_YELLOW, false},      {"light grey", 7, COLOR_WHITE, false},
        {"dark grey", 8, COLOR_BLACK, true},    {"light blue", 9, COLOR_BLUE, true},
        {"light green", 10, COLOR_GREEN, true}, {"light cyan", 11, COLOR_CYAN, true},
        {"light red", 12, COLOR_RED, true},     {"light magenta", 13, COLOR_MAGENTA, true},
        {"yellow", 14, COLOR_YELLOW, true},     {"white", 15, COLOR_WHITE, true},
    };
    for (auto c : cases) EXPECT_EQ(CursesColour(c.dos), c.curses + (c.bright ? 8 : 0)) << c.name;
}

TEST(TerminalStyle, ColourModeFollowsWhatTheTerminalOffers) {
    struct {
        bool has;
        int colours, pairs;
        ColourMode mode;
    } cases[] = {
        {true, 256, 65536, ColourMode::Sixteen}, {true, 16, 256, ColourMode::Sixteen},
        {true, 16, 64, ColourMode::Eight},       {true, 8, 64, ColourMode::Eight},
        {true, 8, 63, ColourMode::Mono},         {false, 0, 0, ColourMode::Mono},
    };
    for (auto c : cases)
        EXPECT_EQ(ChooseColourMode(c.has, c.colours, c.pairs), c.mode)
            << c.colours << " " << c.pairs;
}

TEST(TerminalStyle, CellStyles) {
    struct {
        int fg, bg;
        ColourMode mode;
        CellStyle style;
    } cases[] = {
        {3, 0, ColourMode::Sixteen, {3, false, false}},
        {14, 1, ColourMode::Sixteen, {14 + 16, false, false}},
        {15, 7, ColourMode::Sixteen, {15 + 7 * 16, false, false}},
        {0, 0, ColourMode::Sixteen, {0, false, false}},
        {3, 0, ColourMode::Eight, {3, false, false}},
        {14, 1, ColourMode::Eight, {6 + 8, true, false}},
        {8, 0, ColourMode::Eight, {0, true, false}},
        {15, 7, ColourMode::Eight, {7 + 7 * 8, true, false}},
        {7, 0, ColourMode::Mono, {0, false, false}},
        {15, 1, ColourMode::Mono, {0, true, true}},
    };
    for (auto c : cases)
        EXPECT_EQ(StyleFor(static_cast<uint8_t>(c.fg | c.bg << 4), c.mode), c.style)
            << c.fg << " on " << c.bg;
}

// Every attribute gets a pair of its own colours within the pairs set up.
TEST(TerminalStyle, PairsShowTheirCellsColours) {
    for (ColourMode mode : {ColourMode::Sixteen, ColourMode::Eight}) {
        std::set<int> used;
        for (int fg = 0; fg < 16; ++fg)
            for (int bg = 0; bg < 8; ++bg) {
                CellStyle s = StyleFor(static_cast<uint8_t>(fg | bg << 4), mode);
                ASSERT_GE(s.pair, 0);
                ASSERT_LT(s.pair, PairCount(mode));
                used.insert(s.pair);
                int shown_fg = mode == ColourMode::Sixteen ? fg : fg % 8;
                EXPECT_EQ(ColoursOfPair(s.pair, mode),
                          (PairColours{CursesColour(shown_fg), CursesColour(bg)}))
                    << fg << " on " << bg;
            }
        EXPECT_EQ(static_cast<int>(used.size()), PairCount(mode));
    }
}
