#include "platform/terminal_row.h"

#include <string_view>

namespace ternok {

namespace {

using Row = Cell[ScreenWidth];
using Spelling = std::string_view[ScreenWidth];

bool Blank(const Cell& c) { return c.ch == ' ' || c.ch == 0 || c.ch == 255; }

ShownCell Plain(const Cell& c, const Glyph& g) {
    if (g.spelt()) {
        std::string_view brief = g.letters.brief;
        return {brief.empty() ? U' ' : char32_t(brief[0]), LineGlyph::None, c.attr};
    }
    return {g.ch, g.line, c.attr};
}

// Columns the word [from, to) may use: its own and the blanks after it of
// the same background, less one blank to keep it apart from a word that
// follows on that background.
int Room(const Row& cells, int from, int to) {
    int bg = cells[to - 1].bg(), end = to;
    while (end < ScreenWidth && Blank(cells[end]) && cells[end].bg() == bg) ++end;
    bool word_follows = end < ScreenWidth && !Blank(cells[end]);
    return end - from - (word_follows && end > to ? 1 : 0);
}

// The next shorter spelling of a letter; itself when there is none.
std::string_view Shorter(const Latin& l, std::string_view now) {
    if (now == l.latin && !l.shorter.empty()) return l.shorter;
    return l.brief;
}

// Shortens the spelling from the end of the word [from, to) until it fits:
// first the signs that carry least (the soft and hard signs go), then the
// other letters, one step each.
void Fit(const Row& cells, const GlyphTable& glyphs, int from, int to, int room, Spelling& spelt,
         int& length) {
    for (int pass = 0; pass < 2 && length > room; ++pass) {
        for (int x = to - 1; x >= from && length > room; --x) {
            const Latin& l = glyphs[cells[x].ch].letters;
            if (l.latin.empty() || (pass == 0 && !l.brief.empty())) continue;
            std::string_view shorter = Shorter(l, spelt[x]);
            length -= static_cast<int>(spelt[x].size() - shorter.size());
            spelt[x] = shorter;
            if (shorter != l.brief) ++x; // the same letter again, one step shorter
        }
    }
}

// Lays out the word [from, to), which holds letters spelt in Latin.
void SpellWord(const Row& cells, const GlyphTable& glyphs, int from, int to,
               ShownCell (&out)[ScreenWidth]) {
    Spelling spelt;
    int length = 0;
    for (int x = from; x < to; ++x) {
        spelt[x] = glyphs[cells[x].ch].letters.latin;
        length += spelt[x].empty() ? 1 : static_cast<int>(spelt[x].size());
    }
    Fit(cells, glyphs, from, to, Room(cells, from, to), spelt, length);
    int at = from;
    for (int x = from; x < to; ++x) {
        const Glyph& g = glyphs[cells[x].ch];
        if (!g.spelt()) {
            out[at++] = Plain(cells[x], g);
            continue;
        }
        for (char c : spelt[x]) out[at++] = {char32_t(c), LineGlyph::None, cells[x].attr};
    }
    for (; at < to; ++at) out[at] = {' ', LineGlyph::None, cells[at].attr}; // a word grown shorter
}

} // namespace

void LayOutRow(const Row& cells, const GlyphTable& glyphs, ShownCell (&out)[ScreenWidth]) {
    for (int x = 0; x < ScreenWidth; ++x) out[x] = Plain(cells[x], glyphs[cells[x].ch]);
    for (int x = 0; x < ScreenWidth;) {
        if (Blank(cells[x])) {
            ++x;
            continue;
        }
        int end = x;
        bool spelt = false;
        for (; end < ScreenWidth && !Blank(cells[end]); ++end)
            spelt = spelt || glyphs[cells[end].ch].spelt();
        if (spelt) SpellWord(cells, glyphs, x, end, out);
        x = end;
    }
}

} // namespace ternok
