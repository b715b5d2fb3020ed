// The states here are the parser's own (see its parser.c): a byte changes
// the filter's state exactly as it changes the parser's, so the two never
// disagree about what a byte is.
#include "ui/child_output_filter.h"

#include <algorithm>
#include <charconv>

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
        if (IsCsiLeader(c)) return out.put(static_cast<char>(c));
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
    out.put(static_cast<char>(c));
    // A final byte ends the sequence, and so does any byte that cannot be in it.
    if (!IsIntermediate(c)) f.state = State::Normal;
}

// ---- Escape sequences and strings -------------------------------------------------

void EscapeByte(ChildOutputFilter& f, uint8_t c, Out& out) {
    out.put(static_cast<char>(c));
    if (c == 'P' || c == ']') // DCS, OSC
        f.state = State::String;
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
        out.put(Esc);
        if (c == '\\') { // the string terminator
            out.put(static_cast<char>(c));
            f.state = State::Normal;
            return;
        }
        f.state = State::Escape;
        return EscapeByte(f, c, out);
    case State::Escape:
        return EscapeByte(f, c, out);
    case State::CsiLeader:
    case State::CsiArgs:
    case State::CsiIntermediate:
        return CsiByte(f, c, out);
    case State::String:
        out.put(static_cast<char>(c));
        if (c == Bel) f.state = State::Normal;
        return;
    case State::Normal:
        return out.put(static_cast<char>(c));
    }
}

} // namespace

FilterStep FilterChildOutput(ChildOutputFilter& filter, const char* in, std::size_t n,
                             char (&out)[MaxFilteredPiece]) {
    std::size_t taken = std::min(n, MaxFilterInput);
    Out o{out};
    for (std::size_t i = 0; i < taken; ++i) Byte(filter, static_cast<uint8_t>(in[i]), o);
    return FilterStep{taken, o.n};
}

} // namespace ternok
