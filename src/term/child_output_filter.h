// A program's output on its way to the terminal parser (libvterm 0.1.4, in
// UTF-8 mode), with what that parser cannot hold taken out. The parser
// keeps 16 control-sequence parameters and writes past them; it sums digits
// into a long without bound; it loses track of a string whose ESC ST is cut
// between two writes or has control bytes between the ESC and the ST and
// then copies from before the input; it puts a whole write of text or of a
// title on its stack; its decoders keep a character under way across
// controls, sequences and other character sets, and complete it from bytes
// met much later (a C1 control so made moves the cursor off the screen,
// and a tab stop set there writes before the parser's memory); it moves the
// cursor back for a C1 control sent as UTF-8 text; and its REP repeats for
// ever a character of no width (or none at all). So the filter, which
// follows the parser's own states byte by byte, also across calls:
//   - keeps the first 16 parameters of a CSI sequence and drops the rest;
//   - gives every parameter at most the value MaxParameterValue;
//   - never lets the ESC of a string end a piece: it is held until the byte
//     after it, and the control bytes between the two go on first;
//   - hands on text as well-formed UTF-8 only, each character whole in one
//     piece: a character's bytes are held until its last one, and each byte
//     that is not part of a well-formed character (a raw C1 byte among
//     them) becomes U+FFFD, the replacement character;
//   - shows a C1 control in UTF-8 text (U+0080 to U+009F) as '?';
//   - cancels a DCS string unless it is a status request the parser knows
//     (DECRQSS m, r, s, SP q, " q) given in one piece: it answers any other
//     with a format that takes a number for a string;
//   - cancels a REP unless the last character printed is one known to take
//     a cell (ASCII, Latin, Greek, Cyrillic, lines and boxes);
//   - drops NUL and DEL, which the parser ignores anyway;
//   - hands the output on in pieces of at most MaxFilteredPiece bytes.
// Everything else passes unchanged and in order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "term/parse_state.h"

namespace ternok {

constexpr int MaxCsiParameters = 16;
constexpr uint32_t MaxParameterValue = 65535; // far beyond any row, column or mode number
constexpr std::size_t MaxFilterInput = 2048;  // input bytes taken per step
constexpr std::size_t MaxHeldBytes = 3;       // of a character under way
// A step's output: each byte taken, or held back by an earlier step (the
// first bytes of a character, an ESC, the digits of a parameter), becomes
// at most a replacement character of three bytes.
constexpr std::size_t MaxFilteredPiece = 3 * (MaxFilterInput + MaxHeldBytes);

// Where the parser stands, as far as the filter needs to know.
struct ChildOutputFilter {
    using State = ParseState; // in StringEscape the ESC is held back
    State state = State::Normal;
    int separators = 0;       // in this CSI sequence; parameters kept = separators + 1
    bool dropping = false;    // past the last parameter kept
    bool have_digits = false; // the current parameter has digits, held back in value
    uint32_t value = 0;
    bool plain_csi = true; // no leader or intermediate byte in this CSI sequence
    // A character under way in the text: its first bytes, held back until
    // it is whole, and how many are still to come.
    uint8_t held[MaxHeldBytes] = {};
    uint8_t held_length = 0;
    uint8_t held_left = 0;
    bool repeatable = false; // the last character printed takes a cell for sure
    // A DCS string under way: its first bytes, and whether the parser may
    // see less of it than was sent (cut between pieces, or by a control).
    bool dcs = false;
    bool dcs_broken = false;
    uint8_t dcs_length = 0;
    char dcs_body[5] = {};
};

struct FilterStep {
    std::size_t taken;   // input bytes used
    std::size_t written; // bytes put into out
};

// Filters up to MaxFilterInput bytes of `in` into `out`; the parser is to be
// given exactly those `written` bytes in one write. Call again with the rest.
FilterStep FilterChildOutput(ChildOutputFilter& filter, const char* in, std::size_t n,
                             char (&out)[MaxFilteredPiece]);

} // namespace ternok
