/*
 * Maps CP866 codes to glyphs and DOS attributes to colour pairs, bold and reverse, by table lookup
 * and arithmetic, with no state kept between calls. StyleFor packs foreground and background into
 * one pair number and ColoursOfPair unpacks it, so both must be given the same mode, the one
 * ChooseColourMode picked. Pair numbers count in DOS colours; CursesColour translates only on
 * unpacking.
 */
#include "platform/terminal_style.h"

#include "platform/cp866.h"

namespace ternok {

// ---- Glyphs ----------------------------------------------------------------

namespace {

// Codes 176-219: shades, single and double lines, the full block.
constexpr LineGlyph LineGlyphs[] = {
    LineGlyph::Board,    LineGlyph::Board,    LineGlyph::Board,    LineGlyph::VLine,    // 176
    LineGlyph::RTee,     LineGlyph::RTee,     LineGlyph::RTee,     LineGlyph::URCorner, // 180
    LineGlyph::URCorner, LineGlyph::RTee,     LineGlyph::VLine,    LineGlyph::URCorner, // 184
    LineGlyph::LRCorner, LineGlyph::LRCorner, LineGlyph::LRCorner, LineGlyph::URCorner, // 188
    LineGlyph::LLCorner, LineGlyph::BTee,     LineGlyph::TTee,     LineGlyph::LTee,     // 192
    LineGlyph::HLine,    LineGlyph::Plus,     LineGlyph::LTee,     LineGlyph::LTee,     // 196
    LineGlyph::LLCorner, LineGlyph::ULCorner, LineGlyph::BTee,     LineGlyph::TTee,     // 200
    LineGlyph::LTee,     LineGlyph::HLine,    LineGlyph::Plus,     LineGlyph::BTee,     // 204
    LineGlyph::BTee,     LineGlyph::TTee,     LineGlyph::TTee,     LineGlyph::LLCorner, // 208
    LineGlyph::LLCorner, LineGlyph::ULCorner, LineGlyph::ULCorner, LineGlyph::Plus,     // 212
    LineGlyph::Plus,     LineGlyph::LRCorner, LineGlyph::ULCorner, LineGlyph::Block,    // 216
};
constexpr int FirstLineCode = 176;
// Follows the table's length: 44 entries give 176 + 44 - 1 = 219.
constexpr int LastLineCode = FirstLineCode + sizeof LineGlyphs / sizeof LineGlyphs[0] - 1;

Glyph AsciiGlyph(uint8_t code) {
    // Tested first, or these two would fall through to the question mark.
    if (code == 0 || code == 255) return {' '};
    if (code >= 32 && code < 127) return {code};
    if (code == 16) return {'>', LineGlyph::RArrow};
    if (code == 17) return {'<', LineGlyph::LArrow};
    // Code 196 reads entry 20, HLine.
    if (code >= FirstLineCode && code <= LastLineCode)
        return {'?', LineGlyphs[code - FirstLineCode]};
    return {'?'};
}

} // namespace

Glyph GlyphFor(uint8_t code, bool utf8) {
    if (!utf8) return AsciiGlyph(code);
    if (code == 255) return {' '}; // a no-break space may show as a mark
    return {Cp866ToUnicode[code]};
}

// ---- Colours ---------------------------------------------------------------

ColourMode ChooseColourMode(bool has_colours, int colours, int pairs) {
    if (!has_colours) return ColourMode::Mono;
    // Both counts matter: StyleFor's highest pair here is 15 + 7 * 16 = 127, so 256 colours with
    // only 64 pairs gets Eight.
    if (colours >= 16 && pairs >= 128) return ColourMode::Sixteen;
    if (colours >= 8 && pairs >= 64) return ColourMode::Eight;
    return ColourMode::Mono;
}

int CursesColour(int dos) {
    // DOS: black blue green cyan red magenta brown grey;
    // curses: black red green yellow blue magenta cyan white.
    static constexpr int Base[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // The low three bits pick the hue and bit 3 carries over: DOS 14 gives 3 + 8 = 11.
    return Base[dos & 7] + (dos & 8);
}

int PairCount(ColourMode mode) {
    switch (mode) {
    case ColourMode::Sixteen:
        return 16 * 8;
    case ColourMode::Eight:
        return 8 * 8;
    case ColourMode::Mono:
        return 0;
    }
    return 0;
}

PairColours ColoursOfPair(int pair, ColourMode mode) {
    // Must match the multiplier in StyleFor: with 16, pair 30 splits into foreground 14 and
    // background 1.
    int per_bg = mode == ColourMode::Sixteen ? 16 : 8;
    return {CursesColour(pair % per_bg), CursesColour(pair / per_bg)};
}

CellStyle StyleFor(uint8_t attr, ColourMode mode) {
    // Bit 7 is dropped, so 0x9E looks like 0x1E and backgrounds stay within 0-7.
    int fg = attr & 0x0f, bg = (attr >> 4) & 0x07;
    switch (mode) {
    case ColourMode::Sixteen:
        return {fg + bg * 16, false, false};
    case ColourMode::Eight:
        // 0x1E becomes pair 6 + 8 = 14 with bold standing for the lost bright bit.
        return {fg % 8 + bg * 8, fg >= 8, false};
    case ColourMode::Mono:
        return {0, fg >= 8, bg != 0};
    }
    return {};
}

} // namespace ternok
