// The states and their changes are the parser's and the state layer's own
// (libvterm 0.1.4's parser.c and state.c): a byte changes the mirror as it
// changes them, so the two never disagree about what a byte is.
#include "term/child_plain_text.h"

#include <algorithm>

#include "term/printable_run.h"

namespace ternok {

namespace {

using Parse = ParserMirror::Parse;
using Set = ParserMirror::Set;
using Stretch = ParserMirror::Stretch;

constexpr uint8_t Esc = 0x1b, Bel = 0x07, Can = 0x18, Sub = 0x1a, Del = 0x7f;
// Far beyond the modes looked for; a larger parameter is none of them.
constexpr uint32_t ParameterLimit = 1000000;

// RIS: libvterm's reset, as far as the mirror goes.
void Reset(ParserMirror& m) {
    for (Set& set : m.sets) set = Set::Utf8;
    for (uint8_t& left : m.remaining) left = 0;
    m.shifted = 0;
    m.single_shift = 0;
    m.insert = false;
    m.origin = false;
}

// A C0 control, or a C1 control sent as ESC and a byte.
void Control(ParserMirror& m, uint8_t c) {
    switch (c) {
    case 0x0e: m.shifted = 1; break;      // SO
    case 0x0f: m.shifted = 0; break;      // SI
    case 0x8e: m.single_shift = 2; break; // SS2
    case 0x8f: m.single_shift = 3; break; // SS3
    }
}

// The parser keeps the leader and intermediate bytes in order; the state
// layer takes a sequence only with none or one of them.
void Count(uint8_t& count, char& first, uint8_t c) {
    if (count == 0) first = static_cast<char>(c);
    count = static_cast<uint8_t>(std::min(count + 1, 2));
}

// ---- Escape sequences ------------------------------------------------------

void EscapeDone(ParserMirror& m, uint8_t final) {
    if (m.intermediates == 1 && m.intermediate >= '(' && m.intermediate <= '+') { // SCS
        Set& set = m.sets[m.intermediate - '('];
        if (final == 'B') set = Set::Ascii;
        if (final == '0' || final == 'A') set = Set::Other; // line drawing, British
        return;
    }
    if (m.intermediates != 0) return;
    if (final == 'c') Reset(m);
    if (final == 'n') m.shifted = 2; // LS2
    if (final == 'o') m.shifted = 3; // LS3
}

void BeginCsi(ParserMirror& m) {
    m.parse = Parse::CsiLeader;
    m.leaders = 0;
}

void EscapeByte(ParserMirror& m, uint8_t c) {
    if (c == 'P' || c == ']') { // DCS, OSC
        m.parse = Parse::String;
    } else if (c == '[') {
        BeginCsi(m);
    } else if (c >= 0x20 && c <= 0x2f) {
        Count(m.intermediates, m.intermediate, c);
    } else if (m.intermediates == 0 && c >= 0x40 && c < 0x60) {
        Control(m, static_cast<uint8_t>(c + 0x40));
        m.parse = Parse::Normal;
    } else if (c >= 0x30 && c < 0x7f) {
        EscapeDone(m, c);
        m.parse = Parse::Normal;
    } // the parser waits on past any other byte
}

// ---- Control sequences -----------------------------------------------------

// SM and RM of IRM, DECSET and DECRST of DECOM: libvterm looks at the first
// parameter only.
void CsiDone(ParserMirror& m, uint8_t final) {
    if (m.leaders > 1 || m.intermediates > 0 || m.first_missing) return;
    if (final != 'h' && final != 'l') return;
    bool set = final == 'h';
    if (m.leaders == 0 && m.first == 4) m.insert = set;
    if (m.leaders == 1 && m.leader == '?' && m.first == 6) m.origin = set;
}

void CsiByte(ParserMirror& m, uint8_t c) {
    if (m.parse == Parse::CsiLeader) {
        if (c >= 0x3c && c <= 0x3f) return Count(m.leaders, m.leader, c);
        m.parse = Parse::CsiArgs;
        m.in_first = true;
        m.first_missing = true;
        m.first = 0;
    }
    if (m.parse == Parse::CsiArgs) {
        if (c >= '0' && c <= '9') {
            if (m.in_first) {
                m.first_missing = false;
                m.first = std::min(m.first * 10 + (c - '0'), ParameterLimit);
            }
            return;
        }
        if (c == ';' || c == ':') {
            m.in_first = false;
            return;
        }
        m.parse = Parse::CsiIntermediate;
        m.intermediates = 0;
    }
    if (c >= 0x20 && c <= 0x2f) return Count(m.intermediates, m.intermediate, c);
    if (c >= 0x40 && c <= 0x7e) CsiDone(m, c);
    m.parse = Parse::Normal; // done, or not a sequence at all
}

// ---- Text --------------------------------------------------------------------

// The bytes a UTF-8 decoder waits for after a byte beyond ASCII.
uint8_t Decoded(uint8_t remaining, uint8_t c) {
    if (c < 0xc0)
        return remaining == 0 || remaining == ParserMirror::Unknown ? remaining : remaining - 1;
    if (c < 0xe0) return 1;
    if (c < 0xf0) return 2;
    if (c < 0xf8) return 3;
    if (c < 0xfc) return 4;
    if (c < 0xfe) return 5;
    return remaining; // 0xfe and 0xff stand alone
}

void BeginStretch(ParserMirror& m, uint8_t c) {
    if (m.single_shift != 0 && c < 0x80) {
        // The single shift takes this character alone (if it still waited),
        // and the text after it starts a stretch of its own.
        m.single_shift = 0;
    } else if (m.single_shift != 0) {
        // What it takes, and which decoders the rest goes to, is not
        // followed here: any of them may be left with a character.
        m.stretch = Stretch::Other;
        for (uint8_t& left : m.remaining) left = ParserMirror::Unknown;
    } else if (c < 0x80) {
        m.stretch = Stretch::Shifted;
        m.short_stretch = m.sets[m.shifted] == Set::Utf8 && m.remaining[m.shifted] != 0;
        m.remaining[m.shifted] = 0;
    } else {
        m.stretch = Stretch::Other; // UTF-8 in a decoder of its own, to the stretch's end
    }
}

// A text byte outside any sequence.
void Text(ParserMirror& m, uint8_t c) {
    if (m.stretch == Stretch::None) return BeginStretch(m, c);
    if (m.stretch == Stretch::Other) return;
    uint8_t& left = m.remaining[m.shifted];
    if (c < 0x80) {
        left = 0;
    } else if (m.sets[m.shifted] != Set::Utf8) {
        m.stretch = Stretch::Other; // that set's decoder stops; UTF-8 takes the rest
    } else {
        // A short stretch may end before this byte, which then goes to the
        // other decoder.
        left = m.short_stretch ? ParserMirror::Unknown : Decoded(left, c);
    }
}

void Byte(ParserMirror& m, uint8_t c) {
    if (c == 0 || c == Del) {
        if (m.parse == Parse::Normal) m.stretch = Stretch::None;
        return;
    }
    if (c == Can || c == Sub) {
        m.parse = Parse::Normal;
        m.stretch = Stretch::None;
        return;
    }
    if (c == Esc) {
        m.intermediates = 0;
        m.parse = m.parse == Parse::String ? Parse::StringEscape : Parse::Escape;
        m.stretch = Stretch::None;
        return;
    }
    if (c == Bel && m.parse == Parse::String) {
        m.parse = Parse::Normal;
        return;
    }
    if (c < 0x20) {
        Control(m, c);
        m.stretch = Stretch::None;
        return;
    }
    switch (m.parse) {
    case Parse::StringEscape:
        if (c == '\\') {
            m.parse = Parse::Normal;
            return;
        }
        m.parse = Parse::Escape;
        return EscapeByte(m, c);
    case Parse::Escape: return EscapeByte(m, c);
    case Parse::CsiLeader:
    case Parse::CsiArgs:
    case Parse::CsiIntermediate: return CsiByte(m, c);
    case Parse::String: return;
    case Parse::Normal: return Text(m, c);
    }
}

bool Plain(const ParserMirror& m) {
    return m.stretch == Stretch::Shifted && !m.short_stretch && m.sets[m.shifted] != Set::Other &&
           m.single_shift == 0 && !m.insert && !m.origin;
}

} // namespace

void BeginWrite(ParserMirror& m) { m.stretch = Stretch::None; }

PlainText FindPlainText(ParserMirror& m, const char* bytes, std::size_t size, std::size_t from) {
    for (std::size_t i = from; i < size;) {
        std::size_t n = m.parse == Parse::Normal ? PrintableRun(bytes + i, size - i) : 0;
        if (n == 0) {
            Byte(m, static_cast<uint8_t>(bytes[i++]));
            continue;
        }
        // Printable ASCII changes nothing past its first byte, which may be
        // a single shift's, and the one after it then starts a stretch.
        std::size_t start = i, end = i + n;
        if (m.stretch == Stretch::None && m.single_shift != 0)
            Text(m, static_cast<uint8_t>(bytes[start++]));
        if (start < end) Text(m, static_cast<uint8_t>(bytes[start]));
        i = end;
        if (Plain(m) && end - start >= MinPlainText) return PlainText{start, end};
    }
    return PlainText{size, size};
}

} // namespace ternok
