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

// Leads of sequences of 2 to 6 bytes, as the parser takes them.
int BytesAfterLead(uint8_t c) {
    if (c >= 0xc0 && c < 0xe0) return 1;
    if (c >= 0xe0 && c < 0xf0) return 2;
    if (c >= 0xf0 && c < 0xf8) return 3;
    if (c >= 0xf8 && c < 0xfc) return 4;
    if (c >= 0xfc && c < 0xfe) return 5;
    return 0;
}

void TextByte(ChildOutputFilter& f, uint8_t c, Out& out) {
    if (c < 0x80) { // ASCII; a character under way is cut short
        f.utf8_left = 0;
        f.repeatable = true;
        return out.put(static_cast<char>(c));
    }
    if (c >= 0xc0) { // a lead; 0xfe and 0xff stand alone
        f.utf8_left = static_cast<uint8_t>(BytesAfterLead(c));
        f.utf8_lead = c;
        f.code = c & (0x3fu >> f.utf8_left);
        if (f.utf8_left == 0) f.repeatable = false;
        return out.put(static_cast<char>(c));
    }
    if (f.utf8_left == 0) { // a continuation byte with nothing to continue
        f.repeatable = false;
        return out.put(static_cast<char>(c));
    }
    f.code = f.code << 6 | (c & 0x3f);
    if (--f.utf8_left > 0) return out.put(static_cast<char>(c));
    if (f.utf8_lead == 0xc2 && c < 0xa0) { // U+0080 to U+009F: a C1 control
        f.repeatable = true;
        return out.put('?');
    }
    f.repeatable = TakesACell(f.code);
    out.put(static_cast<char>(c));
}

// Printable ASCII outside any sequence goes on as it is, each byte as
// TextByte takes it.
void PlainText(ChildOutputFilter& f, const char* text, std::size_t n, Out& out) {
    std::memcpy(out.p + out.n, text, n);
    out.n += n;
    f.utf8_left = 0;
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
    if (c == Can || c == Sub) { // cancel whatever sequence is under way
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
        if (std::size_t run = filter.state == State::Normal ? PrintableRun(in + i, taken - i) : 0) {
            PlainText(filter, in + i, run, o);
            i += run;
        } else {
            Byte(filter, static_cast<uint8_t>(in[i++]), o);
        }
    }
    return FilterStep{taken, o.n};
}

} // namespace ternok
