// What the terminal draws for a cell: glyphs with and without Unicode, and
// the DOS colours as curses colours, pairs and bold.
#include <gtest/gtest.h>

#include <set>

#include "platform/terminal_style.h"

using namespace ternok;

TEST(TerminalStyle, GlyphsInUtf8) {
    struct {
        uint8_t code;
        char32_t ch;
    } cases[] = {
        {'A', 'A'},  {201, U'╔'}, {205, U'═'}, {187, U'╗'}, {186, U'║'}, {200, U'╚'}, {188, U'╝'},
        {16, U'►'},  {17, U'◄'},  {127, U'⌂'}, {128, U'А'}, {159, U'Я'}, {160, U'а'}, {239, U'я'},
        {241, U'ё'}, {176, U'░'}, {219, U'█'}, {255, U' '}, {0, U' '},
    };
    for (auto c : cases)
        EXPECT_EQ(GlyphFor(c.code, true), (Glyph{c.ch, LineGlyph::None})) << int(c.code);
}

TEST(TerminalStyle, GlyphsWithoutUtf8) {
    struct {
        uint8_t code;
        Glyph glyph;
    } cases[] = {
        {'A', {'A'}},
        {' ', {' '}},
        {255, {' '}},
        {0, {' '}},
        {201, {'?', LineGlyph::ULCorner}},
        {187, {'?', LineGlyph::URCorner}},
        {200, {'?', LineGlyph::LLCorner}},
        {188, {'?', LineGlyph::LRCorner}},
        {205, {'?', LineGlyph::HLine}},
        {186, {'?', LineGlyph::VLine}},
        {196, {'?', LineGlyph::HLine}},
        {179, {'?', LineGlyph::VLine}},
        {204, {'?', LineGlyph::LTee}},
        {185, {'?', LineGlyph::RTee}},
        {206, {'?', LineGlyph::Plus}},
        {219, {'?', LineGlyph::Block}},
        {16, {'>', LineGlyph::RArrow}},
        {17, {'<', LineGlyph::LArrow}},
        {128, {'?'}}, // Cyrillic
        {127, {'?'}},
        {1, {'?'}},
        {220, {'?'}}, // half blocks have no line-drawing form
    };
    for (auto c : cases) EXPECT_EQ(GlyphFor(c.code, false), c.glyph) << int(c.code);
}

TEST(TerminalStyle, DosColoursAsCursesColours) {
    // curses: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white
    int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int dos = 0; dos < 16; ++dos) EXPECT_EQ(CursesColour(dos), expected[dos]) << dos;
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
