// The states here are the parser's own (see its parser.c): a byte changes
// the filter's state exactly as it changes the parser's, so the two never
// disagree about what a byte is.
#include "term/child_output_filter.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "term/printable_run.h"

namespace ternok {

namespace {

using State = ChildOutputFilter::State;

constexpr char Esc = 0x1b;
constexpr uint8_t Bel = 0x07, Can = 0x18, Sub = 0x1a, Del = 0x7f;

bool IsIntermediate(uint8_t c) { return c >= 0x20 && c <= 0x2f; }
bool IsCsiLeader(uint8_t c) { return c >= 0x3c && c <= 0x3f; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

struct Out {
    char* p;
    std::size_t n = 0;
    void put(char c) { p[n++] = c; }
};

// ---- Control sequences ------------------------------------------------------------

void BeginCsi(ChildOutputFilter& f) {
    f.state = State::CsiLeader;
    f.separators = 0;
    f.dropping = false;
    f.have_digits = false;
    f.value = 0;
    f.plain_csi = true;
}

// The digits of a parameter wait until it ends, so that a value too large
// can still become the largest one kept.
void EndParameter(ChildOutputFilter& f, Out& out) {
    if (f.have_digits && !f.dropping) {
        char digits[12];
        auto end = std::to_chars(digits, digits + sizeof digits, f.value).ptr;
        for (char* d = digits; d < end; ++d) out.put(*d);
    }
    f.have_digits = false;
    f.value = 0;
}

void CsiByte(ChildOutputFilter& f, uint8_t c, Out& out) {
    if (f.state == State::CsiLeader) {
        if (IsCsiLeader(c)) {
            f.plain_csi = false;
            return out.put(static_cast<char>(c));
        }
        f.state = State::CsiArgs;
    }
    if (f.state == State::CsiArgs) {
        if (IsDigit(c)) {
            if (f.dropping) return;
            f.have_digits = true;
            f.value = std::min<uint32_t>(f.value * 10 + (c - '0'), MaxParameterValue);
            return;
        }
        if (c == ';' || c == ':') {
            EndParameter(f, out);
            if (f.dropping) return;
            if (f.separators + 1 >= MaxCsiParameters) {
                f.dropping = true;
                return;
            }
            ++f.separators;
            return out.put(static_cast<char>(c));
        }
        EndParameter(f, out);
        f.state = State::CsiIntermediate;
    }
    if (IsIntermediate(c)) {
        f.plain_csi = false;
        return out.put(static_cast<char>(c));
    }
    // A final byte ends the sequence, and so does any byte that cannot be in
    // it. CAN in place of the final byte cancels a REP the parser would
    // never finish.
    bool endless_rep = c == 'b' && f.plain_csi && !f.repeatable;
    out.put(static_cast<char>(endless_rep ? Can : c));
    f.state = State::Normal;
}

// ---- Text ---------------------------------------------------------------------

// Characters that surely take one cell or two, never none: REP may repeat
// them. Anything else (a combining mark, one the parser does not know) may
// take none, and its REP would never end.
bool TakesACell(uint32_t code) {
    return (code >= 0xa0 && code < 0x300) || (code >= 0x370 && code < 0x483) ||
           (code >= 0x48a && code < 0x530) || (code >= 0x2010 && code < 0x2028) ||
           (code >= 0x2030 && code < 0x205f) || (code >= 0x2190 && code < 0x2300) ||
           (code >= 0x2500 && code < 0x2600) || code == 0xfffd;
}

// The leads of well-formed UTF-8 and the range of the byte after each: no
// overlong form, no surrogate, nothing beyond U+10FFFF. Every byte after
// that lies in 0x80 to 0xbf.
struct Lead {
    uint8_t first, last; // the leads this row holds
    uint8_t length;      // of the whole character
    uint8_t low, high;   // of its second byte
};
constexpr Lead Leads[] = {
    {0xc2, 0xdf, 2, 0x80, 0xbf}, {0xe0, 0xe0, 3, 0xa0, 0xbf}, {0xe1, 0xec, 3, 0x80, 0xbf},
    {0xed, 0xed, 3, 0x80, 0x9f}, {0xee, 0xef, 3, 0x80, 0xbf}, {0xf0, 0xf0, 4, 0x90, 0xbf},
    {0xf1, 0xf3, 4, 0x80, 0xbf}, {0xf4, 0xf4, 4, 0x80, 0x8f},
};

const Lead* LeadOf(uint8_t c) {
    for (const Lead& lead : Leads)
        if (c >= lead.first && c <= lead.last) return &lead;
    return nullptr;
}

bool Continues(const ChildOutputFilter& f, uint8_t c) {
    if (f.held_length > 1) return c >= 0x80 && c <= 0xbf;
    const Lead* lead = LeadOf(f.held[0]);
    return c >= lead->low && c <= lead->high;
}

// A byte that belongs to no well-formed character.
void Replacement(ChildOutputFilter& f, Out& out) {
    for (char c : {'\xef', '\xbf', '\xbd'}) out.put(c); // U+FFFD
    f.repeatable = true;
}

// What is held of a character that never came whole: a replacement for
// each byte.
void DropHeld(ChildOutputFilter& f, Out& out) {
    for (uint8_t i = 0; i < f.held_length; ++i) Replacement(f, out);
    f.held_length = 0;
}

uint32_t Decode(const uint8_t* bytes, int length) {
    uint32_t code = bytes[0] & (0x7fu >> length);
    for (int i = 1; i < length; ++i) code = code << 6 | (bytes[i] & 0x3fu);
    return code;
}

void WholeCharacter(ChildOutputFilter& f, uint8_t last, Out& out) {
    uint8_t bytes[MaxHeldBytes + 1];
    int length = f.held_length + 1;
    std::copy(f.held, f.held + f.held_length, bytes);
    bytes[f.held_length] = last;
    f.held_length = 0;
    uint32_t code = Decode(bytes, length);
    if (code < 0xa0) { // U+0080 to U+009F: a C1 control
        f.repeatable = true;
        return out.put('?');
    }
    for (int i = 0; i < length; ++i) out.put(static_cast<char>(bytes[i]));
    f.repeatable = TakesACell(code);
}

void TextByte(ChildOutputFilter& f, uint8_t c, Out& out) {
    if (f.held_length > 0) {
        if (Continues(f, c)) {
            if (--f.held_left == 0) return WholeCharacter(f, c, out);
            f.held[f.held_length++] = c;
            return;
        }
        DropHeld(f, out); // and c stands on its own
    }
    if (c < 0x80) {
        f.repeatable = true;
        return out.put(static_cast<char>(c));
    }
    const Lead* lead = LeadOf(c);
    if (lead == nullptr) return Replacement(f, out);
    f.held[0] = c;
    f.held_length = 1;
    f.held_left = static_cast<uint8_t>(lead->length - 1);
}

// Printable ASCII outside any sequence, with no character under way, goes
// on as it is, each byte as TextByte takes it.
void PlainText(ChildOutputFilter& f, const char* text, std::size_t n, Out& out) {
    std::memcpy(out.p + out.n, text, n);
    out.n += n;
    f.repeatable = true;
}

// ---- Escape sequences and strings -------------------------------------------------

void BeginString(ChildOutputFilter& f, bool dcs) {
    f.state = State::String;
    f.dcs = dcs;
    f.dcs_broken = false;
    f.dcs_length = 0;
}

void StringByte(ChildOutputFilter& f, uint8_t c, Out& out) {
    if (f.dcs && f.dcs_length < sizeof f.dcs_body)
        f.dcs_body[f.dcs_length++] = static_cast<char>(c);
    else if (f.dcs)
        f.dcs_broken = true; // longer than any request known
    out.put(static_cast<char>(c));
}

bool KnownRequest(const ChildOutputFilter& f) {
    static const char* const known[] = {"$qm", "$qr", "$qs", "$q q", "$q\"q"};
    if (f.dcs_broken) return false;
    for (const char* k : known)
        if (std::strlen(k) == f.dcs_length && std::memcmp(k, f.dcs_body, f.dcs_length) == 0)
            return true;
    return false;
}

// The terminator, BEL or ESC \; CAN in its place drops the string.
void EndString(ChildOutputFilter& f, const char* terminator, Out& out) {
    if (f.dcs && !KnownRequest(f))
        out.put(static_cast<char>(Can));
    else
        for (; *terminator; ++terminator) out.put(*terminator);
    f.state = State::Normal;
}

void EscapeByte(ChildOutputFilter& f, uint8_t c, Out& out) {
    out.put(static_cast<char>(c));
    if (c == 'P' || c == ']') // DCS, OSC
        BeginString(f, c == 'P');
    else if (c == '[')
        BeginCsi(f);
    else if (!IsIntermediate(c) && c < 0x80) // the parser waits on past other bytes
        f.state = State::Normal;
}

void Escape(ChildOutputFilter& f, Out& out) {
    if (f.state == State::String) { // held until the byte after it
        f.state = State::StringEscape;
        return;
    }
    if (f.state == State::StringEscape) out.put(Esc); // ESC ESC leaves the string
    f.have_digits = false; // an ESC cancels a control sequence, digits and all
    out.put(Esc);
    f.state = State::Escape;
}

// A control byte is carried out where it stands, inside sequences too; one
// after a string's held ESC goes on first, which is all the same to the
// parser (but the bell, which would end the string there, has no effect and
// is dropped).
void Control(ChildOutputFilter& f, uint8_t c, Out& out) {
    if (f.state == State::StringEscape && c == Bel) return;
    if (f.state == State::String || f.state == State::StringEscape) f.dcs_broken = true;
    out.put(static_cast<char>(c));
}

void Byte(ChildOutputFilter& f, uint8_t c, Out& out) {
    if (c == 0 || c == Del) return;
    if (c < 0x20) DropHeld(f, out); // a control cuts a character short
    if (c == Can || c == Sub) {     // cancel whatever sequence is under way
        f.state = State::Normal;
        f.have_digits = false;
        return out.put(static_cast<char>(c));
    }
    if (c == Esc) return Escape(f, out);
    if (c < 0x20 && !(c == Bel && f.state == State::String)) return Control(f, c, out);
    switch (f.state) {
    case State::StringEscape:
        if (c == '\\') return EndString(f, "\x1b\\", out);
        out.put(Esc);
        f.state = State::Escape;
        return EscapeByte(f, c, out);
    case State::Escape: return EscapeByte(f, c, out);
    case State::CsiLeader:
    case State::CsiArgs:
    case State::CsiIntermediate: return CsiByte(f, c, out);
    case State::String:
        if (c == Bel) return EndString(f, "\a", out);
        return StringByte(f, c, out);
    case State::Normal: return TextByte(f, c, out);
    }
}

} // namespace

FilterStep FilterChildOutput(ChildOutputFilter& filter, const char* in, std::size_t n,
                             char (&out)[MaxFilteredPiece]) {
    std::size_t taken = std::min(n, MaxFilterInput);
    Out o{out};
    // The parser keeps nothing of a string from one write to the next.
    if (filter.state == State::String || filter.state == State::StringEscape)
        filter.dcs_broken = true;
    for (std::size_t i = 0; i < taken;) {
        bool plain = filter.state == State::Normal && filter.held_length == 0;
        if (std::size_t run = plain ? PrintableRun(in + i, taken - i) : 0) {
            PlainText(filter, in + i, run, o);
            i += run;
        } else {
            Byte(filter, static_cast<uint8_t>(in[i++]), o);
        }
    }
    return FilterStep{taken, o.n};
}

} // namespace ternok
