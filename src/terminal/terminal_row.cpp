#include "terminal/terminal_row.h"

#include <algorithm>
#include <string_view>

namespace ternok {

namespace {

using Row = Cell[ScreenWidth];
using Spelling = std::string_view[ScreenWidth];

bool Blank(const Cell& c) { return c.ch == ' ' || c.ch == 0 || c.ch == 255; }

// The horizontal lines of a frame, which a title on it may grow over.
bool Filler(const Cell& c) { return c.ch == 196 || c.ch == 205; }

// Corners, sides, blocks and the glyphs of the low codes (► ◄) stay in
// their columns: text moves only between them.
bool Fixed(const Cell& c) {
    return (c.ch > 0 && c.ch < 32) || (c.ch >= 176 && c.ch < 224 && !Filler(c));
}

bool Space(const Cell& c) { return Blank(c) || Filler(c); }

ShownCell Plain(const Cell& c, const Glyph& g) {
    if (g.spelt()) {
        std::string_view brief = g.letters.brief;
        return {brief.empty() ? U' ' : char32_t(brief[0]), LineGlyph::None, c.attr};
    }
    return {g.ch, g.line, c.attr};
}

struct Word {
    int from, to; // its cells
    int at;       // the column it is shown from
    bool padded;  // a blank stands between it and a line: the blank goes along
};

// A stretch of text between fixed cells, on one background, with its words.
struct Segment {
    const Row& cells;
    const GlyphTable& glyphs;
    int from, to;
    Word words[ScreenWidth];
    int count = 0;
    Spelling spelt;

    int Width(const Word& w) const {
        int width = 0;
        for (int x = w.from; x < w.to; ++x)
            width += glyphs[cells[x].ch].spelt() ? static_cast<int>(spelt[x].size()) : 1;
        return width;
    }

    // Each word from its own column, or one blank after the word before it
    // if that has grown into it. True when the last ends within `limit`.
    bool Place(int limit) {
        int end = from;
        for (int i = 0; i < count; ++i) {
            Word& w = words[i];
            w.at = i == 0 ? w.from : std::max(w.from, end + 1);
            end = w.at + Width(w) + (w.padded ? 1 : 0);
        }
        return end <= limit;
    }

    // One step shorter, from the end: the soft and hard signs go first, then
    // the other letters, each by one step. False when nothing is left to
    // shorten.
    bool Shorten() {
        for (int pass = 0; pass < 2; ++pass)
            for (int x = to - 1; x >= from; --x) {
                const Latin& l = glyphs[cells[x].ch].letters;
                if (l.latin.empty() || spelt[x] == l.brief) continue;
                if (pass == 0 && !l.brief.empty()) continue;
                if (spelt[x].size() <= l.brief.size()) continue;
                spelt[x] = spelt[x] == l.latin && !l.shorter.empty() ? l.shorter : l.brief;
                return true;
            }
        return false;
    }

    void Write(ShownCell (&out)[ScreenWidth]) const {
        for (int x = from; x < to; ++x)
            if (!Filler(cells[x])) out[x] = {' ', LineGlyph::None, cells[x].attr};
        for (int i = 0; i < count; ++i) {
            const Word& w = words[i];
            int at = w.at;
            for (int x = w.from; x < w.to; ++x) {
                const Glyph& g = glyphs[cells[x].ch];
                if (!g.spelt()) {
                    out[at++] = Plain(cells[x], g);
                    continue;
                }
                for (char c : spelt[x]) out[at++] = {char32_t(c), LineGlyph::None, cells[x].attr};
            }
            if (w.padded) out[at] = {' ', LineGlyph::None, cells[w.to].attr};
        }
    }
};

// Lays out [from, to) if it holds a letter spelt in Latin letters.
void LayOutSegment(const Row& cells, const GlyphTable& glyphs, int from, int to,
                   ShownCell (&out)[ScreenWidth]) {
    Segment s{cells, glyphs, from, to, {}, 0, {}};
    bool spelt = false;
    for (int x = from; x < to;) {
        if (Space(cells[x])) {
            ++x;
            continue;
        }
        Word& w = s.words[s.count++];
        w.from = x;
        for (; x < to && !Space(cells[x]); ++x) {
            s.spelt[x] = glyphs[cells[x].ch].letters.latin;
            spelt = spelt || glyphs[cells[x].ch].spelt();
        }
        w.to = x;
        w.padded = x + 1 < to && Blank(cells[x]) && Filler(cells[x + 1]);
    }
    if (!spelt) return;
    // Text that stood apart from the corner or side after it stays apart.
    bool apart = to < ScreenWidth && Fixed(cells[to]) && Space(cells[to - 1]);
    int limit = apart ? to - 1 : to;
    while (!s.Place(limit) && s.Shorten()) {
    }
    s.Write(out);
}

} // namespace

// Nearly every row is shown cell for cell; only one with a letter to spell
// is looked at again.
void LayOutRow(const Row& cells, const GlyphTable& glyphs, ShownCell (&out)[ScreenWidth]) {
    bool spelt = false;
    for (int x = 0; x < ScreenWidth; ++x) {
        const Glyph& g = glyphs[cells[x].ch];
        out[x] = Plain(cells[x], g);
        spelt = spelt || g.spelt();
    }
    if (!spelt) return;
    for (int x = 0; x < ScreenWidth;) {
        if (Fixed(cells[x])) {
            ++x;
            continue;
        }
        int end = x + 1;
        while (end < ScreenWidth && !Fixed(cells[end]) && cells[end].bg() == cells[x].bg()) ++end;
        LayOutSegment(cells, glyphs, x, end, out);
        x = end;
    }
}

} // namespace ternok
