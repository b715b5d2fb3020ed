// Plain text in libvterm's input that the interpreter may put on the screen
// itself. libvterm 0.1.4 takes every character through its decoder, its
// state and a callback, which under a flood of output costs more than all
// the rest; but within a row, printable ASCII lands cell after cell, as it
// stands, when the parser is between sequences, the character set in use
// leaves ASCII alone, and neither insert mode nor origin mode is on (a
// cursor move clamped to the margins would not land where the text ended).
//
// So the interpreter follows what libvterm was given, with the parser's own
// states (its parser.c) and the parts of its state that decide those
// conditions, and finds the runs of such text. More conditions come from
// the decoders: libvterm decodes each stretch of text (up to a control or a
// sequence) with the decoder it chose at the stretch's first byte, a UTF-8
// decoder keeps a character under way from one stretch to the next, and a
// stretch that begins with one under way shows a '?' for it and ends a
// byte early. A run is only plain within a stretch that the decoder of the
// set shifted in takes whole; libvterm then decodes each piece of the run
// on its own as it would decode the whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "term/parse_state.h"

namespace ternok {

struct ParserMirror {
    using Parse = ParseState;
    // What a character set makes of ASCII: the UTF-8 decoder (every set after
    // a reset) and US-ASCII keep it; the others change some of it.
    enum class Set : uint8_t { Utf8, Ascii, Other };
    // The stretch of text the parser is decoding: none (the next text byte
    // starts one), one in the set shifted in, or one in another decoder.
    enum class Stretch : uint8_t { None, Shifted, Other };

    Parse parse = Parse::Normal;
    // The sequence being read: its leader and intermediate bytes (the first
    // of each, and how many, up to 2), and its first parameter.
    uint8_t leaders = 0, intermediates = 0;
    char leader = 0, intermediate = 0;
    bool in_first = true; // still in the first parameter
    bool first_missing = true;
    uint32_t first = 0;

    Set sets[4] = {Set::Utf8, Set::Utf8, Set::Utf8, Set::Utf8}; // G0 to G3
    // The bytes each set's UTF-8 decoder still waits for, Unknown where it
    // may wait for some.
    static constexpr uint8_t Unknown = 0xff;
    uint8_t remaining[4] = {0, 0, 0, 0};
    uint8_t shifted = 0;      // the set shifted in (GL)
    uint8_t single_shift = 0; // 2 or 3 while SS2 or SS3 may still wait for its character
    bool insert = false;      // IRM
    bool origin = false;      // DECOM
    Stretch stretch = Stretch::None;
    bool short_stretch = false; // it began with a character under way
};

// Runs shorter than this cost less through libvterm.
constexpr std::size_t MinPlainText = 8;

struct PlainText {
    std::size_t start, end; // [start, end) of the write
};

// A write to libvterm begins: its text starts a stretch of its own.
void BeginWrite(ParserMirror& m);

// Follows libvterm over bytes[from, size) of the write up to the end of the
// first plain run of at least MinPlainText bytes, and returns it; {size,
// size} when there is none.
PlainText FindPlainText(ParserMirror& m, const char* bytes, std::size_t size, std::size_t from);

} // namespace ternok
