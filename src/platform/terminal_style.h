// How a cell looks on a real terminal: the glyph drawn for a CP866 code and
// the colour pair and attributes for a DOS attribute. Pure functions, kept
// apart from ncurses so they can be tested without a terminal.
#pragma once

#include <cstdint>

namespace ternok {

// ---- Glyphs ----------------------------------------------------------------

// The terminal's line-drawing set, used for frames when it cannot show
// Unicode.
enum class LineGlyph {
    None,
    HLine,
    VLine,
    ULCorner,
    URCorner,
    LLCorner,
    LRCorner,
    LTee, // ├
    RTee, // ┤
    BTee, // ┴
    TTee, // ┬
    Plus,
    Block,
    Board,
    RArrow,
    LArrow,
};

struct Glyph {
    char32_t ch = ' '; // drawn when line is None
    LineGlyph line = LineGlyph::None;
    bool operator==(const Glyph&) const = default;
};

// utf8: the terminal shows Unicode. Otherwise frames come from the
// line-drawing set and any other non-ASCII glyph shows as '?'.
Glyph GlyphFor(uint8_t code, bool utf8);

// ---- Colours ---------------------------------------------------------------

enum class ColourMode {
    Sixteen, // 16 colours, 128 pairs
    Eight,   // 8 colours, 64 pairs, bold for the bright ones
    Mono,    // no colours: bold for bright, reverse for a background
};

// The mode for what the terminal offers.
ColourMode ChooseColourMode(bool has_colours, int colours, int pairs);

// The curses colour number of DOS colour 0-15 (DOS counts blue as 1, curses
// red). Bright colours are 8-15 in both.
int CursesColour(int dos);

// Pairs to set up: 1 .. PairCount(mode) - 1. Pair 0, black on black, is the
// terminal's default colours, set by the backend.
int PairCount(ColourMode mode);

struct PairColours {
    int fg, bg; // curses colours
    bool operator==(const PairColours&) const = default;
};
PairColours ColoursOfPair(int pair, ColourMode mode);

struct CellStyle {
    int pair = 0;
    bool bold = false;
    bool reverse = false;
    bool operator==(const CellStyle&) const = default;
};
CellStyle StyleFor(uint8_t attr, ColourMode mode);

} // namespace ternok
