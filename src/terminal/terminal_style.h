// How a cell looks on a real terminal: the glyph drawn for a CP866 code and
// the colour pair and attributes for a DOS attribute. Pure functions, kept
// apart from ncurses so they can be tested without a terminal.
#pragma once

#include <cstdint>
#include <string_view>

namespace ternok {

// ---- Glyphs ----------------------------------------------------------------

// The terminal's line-drawing set, used for frames when its character set
// has no box-drawing glyphs.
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
};

// Russian in Latin letters, for a terminal that can show no Cyrillic: one
// fixed table, a common romanisation ("Новая" -> "Novaya"). Each letter also
// has a brief form of at most one letter, for a row without room, and щ a
// form between the two.
struct Latin {
    std::string_view latin; // empty: the code is not a letter
    std::string_view brief;
    std::string_view shorter = {}; // tried before brief, where there is one
    bool operator==(const Latin&) const = default;
};

// The Latin letters of a CP866 letter.
Latin LatinOf(uint8_t code);

// How one CP866 code is drawn: as a character, as a line-drawing glyph, or
// (a letter the terminal cannot show) as Latin letters.
struct Glyph {
    char32_t ch = ' '; // when line is None and there are no letters
    LineGlyph line = LineGlyph::None;
    Latin letters; // spelt where the row has room (see terminal_row.h)
    bool operator==(const Glyph&) const = default;

    bool spelt() const { return !letters.latin.empty(); }
    static constexpr Glyph Char(char32_t ch) { return {ch, LineGlyph::None, {}}; }
    static constexpr Glyph Line(LineGlyph line) { return {' ', line, {}}; }
    static constexpr Glyph Letters(Latin letters) { return {' ', LineGlyph::None, letters}; }
};

// shows(u): the terminal can draw the character u. Whatever it cannot is
// drawn from the line-drawing set, in Latin letters, or as the nearest
// ASCII sign; never as '?'.
Glyph GlyphFor(uint8_t code, bool (*shows)(char32_t));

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
