// A row of the virtual screen as the terminal shows it. Usually one cell
// gives one glyph; a word with letters the terminal can only show in Latin
// letters is spelt out in them, growing into the blanks after it (but never
// closing the gap to the next word) and falling back to brief forms where
// the room ends, so frames and columns stay where they are.
#pragma once

#include <cstdint>

#include "platform/screen_image.h"
#include "platform/terminal_style.h"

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
