/*
 * Turns CP866 character codes and DOS colour attributes into what a terminal can draw. A code
 * becomes its own Unicode character where the caller's test accepts it, and otherwise a line
 * glyph, Latin letters or a plain sign taken from constant tables. For colours, a mode is chosen
 * from the terminal's colour and pair counts; the pair numbers, their colours and the cell styles
 * all depend on it. Pairs must therefore be set up in the same mode the styles are asked for.
 * Nothing is remembered between calls.
 */
#include "terminal/terminal_style.h"

#include "shared/cp866.h"

namespace ternok {

// ---- Russian in Latin letters ----------------------------------------------

namespace {

// а to я, then Ё ё Є є Ї ї Ў ў (CP866 240-247). The soft and hard signs
// have no brief form: they are the first to go where room is short.
constexpr Latin Lower[32] = {
    {"a", "a", {}},       {"b", "b", {}},  {"v", "v", {}},  {"g", "g", {}},  {"d", "d", {}},
    {"e", "e", {}},       {"zh", "z", {}}, {"z", "z", {}},  {"i", "i", {}},  {"y", "y", {}},
    {"k", "k", {}},       {"l", "l", {}},  {"m", "m", {}},  {"n", "n", {}},  {"o", "o", {}},
    {"p", "p", {}},       {"r", "r", {}},  {"s", "s", {}},  {"t", "t", {}},  {"u", "u", {}},
    {"f", "f", {}},       {"kh", "h", {}}, {"ts", "c", {}}, {"ch", "c", {}}, {"sh", "s", {}},
    {"shch", "s", "sch"}, {"\"", "", {}},  {"y", "y", {}},  {"'", "", {}},   {"e", "e", {}},
    {"yu", "u", {}},      {"ya", "a", {}},
};
constexpr Latin Upper[32] = {
    {"A", "A", {}},       {"B", "B", {}},  {"V", "V", {}},  {"G", "G", {}},  {"D", "D", {}},
    {"E", "E", {}},       {"Zh", "Z", {}}, {"Z", "Z", {}},  {"I", "I", {}},  {"Y", "Y", {}},
    {"K", "K", {}},       {"L", "L", {}},  {"M", "M", {}},  {"N", "N", {}},  {"O", "O", {}},
    {"P", "P", {}},       {"R", "R", {}},  {"S", "S", {}},  {"T", "T", {}},  {"U", "U", {}},
    {"F", "F", {}},       {"Kh", "H", {}}, {"Ts", "C", {}}, {"Ch", "C", {}}, {"Sh", "S", {}},
    {"Shch", "S", "Sch"}, {"\"", "", {}},  {"Y", "Y", {}},  {"'", "", {}},   {"E", "E", {}},
    {"Yu", "U", {}},      {"Ya", "A", {}},
};
// Capital and small letters alternate here, so an even code is the capital: 242 gives Ye, 243
// gives ye.
constexpr Latin Others[8] = {
    {"Yo", "E", {}}, {"yo", "e", {}}, {"Ye", "E", {}}, {"ye", "e", {}},
    {"Yi", "I", {}}, {"yi", "i", {}}, {"U", "U", {}},  {"u", "u", {}},
};

} // namespace

// The result is empty for a code that is no Cyrillic letter, which Fallback uses as its test.
Latin LatinOf(uint8_t code) {
    if (code >= 128 && code < 160) return Upper[code - 128];
    if (code >= 160 && code < 176) return Lower[code - 160];
    // CP866 splits the small letters around the line glyphs: the first 16 end at 175, the rest
    // start at 224. Code 224 thus gives Lower[16], "r".
    if (code >= 224 && code < 240) return Lower[code - 224 + 16];
    if (code >= 240 && code < 248) return Others[code - 240];
    return {};
}

// ---- Glyphs ----------------------------------------------------------------

namespace {

// Codes 176-223: shades, single and double lines, the blocks.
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
    LineGlyph::Block,    LineGlyph::Block,    LineGlyph::Block,    LineGlyph::Block,    // 220
};
constexpr int FirstLineCode = 176;
// Follows the table's length: 48 entries make this 223.
constexpr int LastLineCode = FirstLineCode + sizeof LineGlyphs / sizeof LineGlyphs[0] - 1;

// The nearest ASCII sign for the glyphs of codes 0-31 (► and ◄ among them)
// and 248-254 (° ∙ · √ № ¤ ■).
constexpr char LowSigns[] = " oo****.#o#**!!*><|!PS_|^v><L-^v";
constexpr char HighSigns[] = "o..vNo#";

// Covers every code, ending in a blank for what no table holds, so a cell always gets some glyph.
Glyph Fallback(uint8_t code) {
    if (code < 32) return Glyph::Char(static_cast<char32_t>(LowSigns[code]));
    if (code == 127) return Glyph::Char('^'); // ⌂
    if (code >= FirstLineCode && code <= LastLineCode)
        return Glyph::Line(LineGlyphs[code - FirstLineCode]);
    if (Latin l = LatinOf(code); !l.latin.empty()) return Glyph::Letters(l);
    if (code >= 248 && code < 255) return Glyph::Char(static_cast<char32_t>(HighSigns[code - 248]));
    return Glyph::Char(' ');
}

} // namespace

Glyph GlyphFor(uint8_t code, bool (*shows)(char32_t)) {
    // 0 only ever stands for a blank; a no-break space may show as a mark.
    if (code == 0 || code == 255) return Glyph::Char(' ');
    char32_t u = Cp866ToUnicode[code];
    if (shows(u)) return Glyph::Char(u);
    return Fallback(code);
}

// ---- Colours ---------------------------------------------------------------

ColourMode ChooseColourMode(bool has_colours, int colours, int pairs) {
    if (!has_colours) return ColourMode::Mono;
    // Every foreground needs a pair with each of 8 backgrounds: 16 * 8 = 128. A terminal with 256
    // colours but only 64 pairs falls to Eight.
    if (colours >= 16 && pairs >= 128) return ColourMode::Sixteen;
    if (colours >= 8 && pairs >= 64) return ColourMode::Eight;
    return ColourMode::Mono;
}

int CursesColour(int dos) {
    // DOS: black blue green cyan red magenta brown grey;
    // curses: black red green yellow blue magenta cyan white.
    static constexpr int Base[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // Red and blue trade places while the bright bit is kept: DOS 9 becomes 4 + 8 = 12.
    return Base[dos & 7] + (dos & 8);
}

int PairCount(ColourMode mode) {
    switch (mode) {
    case ColourMode::Sixteen: return 16 * 8;
    case ColourMode::Eight: return 8 * 8;
    case ColourMode::Mono: return 0;
    }
    return 0;
}

// Undoes the numbering of StyleFor, so the two must change together. In Sixteen, pair 30 has
// foreground 30 % 16 = 14 and background 30 / 16 = 1, which are curses colours 11 and 4.
PairColours ColoursOfPair(int pair, ColourMode mode) {
    int per_bg = mode == ColourMode::Sixteen ? 16 : 8;
    return {CursesColour(pair % per_bg), CursesColour(pair / per_bg)};
}

CellStyle StyleFor(uint8_t attr, ColourMode mode) {
    // The top bit of the attribute is dropped, leaving 8 backgrounds: 0x9e and 0x1e get the same
    // style.
    int fg = attr & 0x0f, bg = (attr >> 4) & 0x07;
    switch (mode) {
    case ColourMode::Sixteen: return {fg + bg * 16, false, false};
    // Only 8 foregrounds have pairs here, so a bright one uses its dark pair and sets the flag:
    // 0x1e gives pair 6 + 1 * 8 = 14 and true.
    case ColourMode::Eight: return {fg % 8 + bg * 8, fg >= 8, false};
    // Without pairs, all backgrounds but black look the same.
    case ColourMode::Mono: return {0, fg >= 8, bg != 0};
    }
    return {};
}

} // namespace ternok
