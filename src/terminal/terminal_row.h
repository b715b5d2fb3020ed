// A row of the virtual screen as the terminal shows it. Usually one cell
// gives one glyph. Where the terminal can show letters only in Latin
// letters, the text between two fixed cells (frames, ► ◄) on one background
// is spelt out in them: a word that grows pushes the words after it right,
// into the blanks, keeping a blank between words, and where the stretch has
// no room left the words are shortened from its end. Frames, highlights and
// the block cursor stay where they are.
#pragma once

#include <cstdint>

#include "shared/screen_image.h"
#include "terminal/terminal_style.h"

namespace ternok {

struct ShownCell {
    char32_t ch = ' '; // when line is None
    LineGlyph line = LineGlyph::None;
    uint8_t attr = 0x07;
    bool operator==(const ShownCell&) const = default;
};

using GlyphTable = Glyph[256];

void LayOutRow(const Cell (&cells)[ScreenWidth], const GlyphTable& glyphs,
               ShownCell (&out)[ScreenWidth]);

} // namespace ternok
