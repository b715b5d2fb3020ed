// The scan of a program's output for the sequences of child_controls.h. It
// reads the stream as libvterm 0.1.4's parser does where that matters: an
// ESC starts a new sequence anywhere, also inside a string; CAN and SUB
// abandon a sequence; other C0 controls inside one are carried out where
// they stand. Only well-formed sequences are acted on; everything else goes
// on untouched, and output goes to libvterm in long runs, cut only where
// something must happen between two bytes.
#include "term/child_controls.h"

#include <algorithm>
#include <string_view>

#include "shared/screen_image.h"
#include "term/printable_run.h"

namespace ternok {

namespace {

constexpr char Esc = 0x1b;
constexpr unsigned char Can = 0x18, Sub = 0x1a, Bel = 0x07, ShiftOut = 0x0e, ShiftIn = 0x0f;
// A sequence longer than this is none we act on: it goes on as it comes.
constexpr size_t HeldLimit = 256;
constexpr size_t Nowhere = std::string_view::npos;
// ESC 7 and ESC 8 (an octal escape ends after three digits).
constexpr std::string_view SaveCursor = "\0337", RestoreCursor = "\0338";

void Write(TerminalWrite write, std::string_view bytes) {
    if (!bytes.empty()) write(bytes.data(), bytes.size());
}

// ---- The piece on its way -------------------------------------------------------

// One piece of output, written to libvterm from `from` on. The sequence
// being read starts at `start` in this piece, or (Nowhere) began in an
// earlier one and is held whole; `settled` once it went to libvterm (or
// was dropped) on its way to being acted on.
struct Piece {
    ChildControls& c;
    const char* bytes;
    size_t size;
    TerminalWrite write;
    size_t from = 0;
    size_t start = Nowhere;
    bool settled = false;
};

// The sequence being read, up to and including byte i.
std::string_view Sequence(const Piece& p, size_t i) {
    return p.start == Nowhere ? std::string_view(p.c.held)
                              : std::string_view(p.bytes + p.start, i + 1 - p.start);
}

// Everything up to and including the sequence ending at byte i goes to
// libvterm now.
void WriteThrough(Piece& p, size_t i) {
    if (p.start == Nowhere)
        Write(p.write, p.c.held);
    else
        Write(p.write, std::string_view(p.bytes + p.from, i + 1 - p.from));
    p.from = i + 1;
    p.settled = true;
}

// Everything before the sequence ending at byte i goes to libvterm now; the
// sequence itself never does.
void WriteBefore(Piece& p, size_t i) {
    if (p.start != Nowhere) Write(p.write, std::string_view(p.bytes + p.from, p.start - p.from));
    p.from = i + 1;
    p.settled = true;
}

// The sequence ending at byte i is over; its bytes go on with the text.
void EndPlain(Piece& p, size_t i) {
    if (p.start == Nowhere) {
        if (!p.settled) Write(p.write, p.c.held);
        p.from = i + 1;
    }
    p.c.held.clear();
    p.start = Nowhere;
    p.settled = false;
}

// ---- Character sets and the saved cursor --------------------------------------

void ShiftControl(ChildControls& c, unsigned char byte) {
    if (byte == ShiftOut) c.sets.shifted = 1;
    if (byte == ShiftIn) c.sets.shifted = 0;
}

void Save(ChildControls& c) { c.saved = SavedControls{c.sets, c.concealed}; }

// libvterm has put back the cursor and the pen; the character sets come back
// through designations and a shift of our own.
void Restore(ChildControls& c, TerminalWrite write) {
    c.sets = c.saved.sets;
    c.concealed = c.saved.concealed;
    std::string bytes;
    for (int g = 0; g < 4; ++g) bytes += {Esc, "()*+"[g], c.sets.designated[g]};
    static constexpr std::string_view Shift[4] = {"\x0f", "\x0e", "\x1bn", "\x1bo"};
    bytes += Shift[c.sets.shifted];
    Write(write, bytes);
}

// RIS: libvterm starts afresh, and so does everything kept here.
void Reset(ChildControls& c) {
    c.sets = CharacterSets{};
    c.concealed = false;
    c.margins_mode = false;
    c.saved = SavedControls{};
}

void EscapeDone(Piece& p, std::string_view seq, size_t i) {
    ChildControls& c = p.c;
    if (seq.size() == 2) {
        switch (seq[1]) {
        case '7': return Save(c);
        case '8': WriteThrough(p, i); return Restore(c, p.write);
        case 'c':
            WriteThrough(p, i); // what came before may be concealed
            return Reset(c);
        case 'n': c.sets.shifted = 2; return;
        case 'o': c.sets.shifted = 3; return;
        }
    }
    // Only the sets libvterm knows: it ignores the others.
    std::string_view gsets = "()*+", known = "0AB";
    if (seq.size() == 3 && gsets.find(seq[1]) != gsets.npos && known.find(seq[2]) != known.npos)
        c.sets.designated[gsets.find(seq[1])] = seq[2];
}

// ---- Control sequences -----------------------------------------------------------

struct CsiArg {
    long value = -1;   // -1: left out
    bool more = false; // followed by a sub-parameter (':')
};

struct Csi {
    char leader = 0;
    CsiArg args[32];
    size_t count = 0;
    char final = 0;
};

// False for a sequence we do not act on: intermediates, or too many
// arguments for any we know.
bool ParseCsi(std::string_view seq, Csi& csi) {
    csi.final = seq.back();
    std::string_view body = seq.substr(2, seq.size() - 3);
    if (!body.empty() && std::string_view("<=>?").find(body[0]) != std::string_view::npos) {
        csi.leader = body[0];
        body.remove_prefix(1);
    }
    CsiArg arg;
    for (char ch : body) {
        if (ch >= '0' && ch <= '9') {
            arg.value = std::min((arg.value < 0 ? 0 : arg.value) * 10 + (ch - '0'), 1000000L);
        } else if (ch == ';' || ch == ':') {
            if (csi.count == std::size(csi.args) - 1) return false;
            arg.more = ch == ':';
            csi.args[csi.count++] = arg;
            arg = CsiArg{};
        } else if (static_cast<unsigned char>(ch) >= 0x20) {
            return false;
        }
    }
    csi.args[csi.count++] = arg;
    return true;
}

// Concealment after an SGR, stepping over colour arguments as libvterm
// does (38;5;8 is a colour, not 8).
bool ConcealedAfter(bool concealed, const Csi& csi) {
    const size_t n = csi.count;
    for (size_t i = 0; i < n;) {
        long value = std::max(csi.args[i].value, 0L);
        size_t last = i; // the last argument this attribute takes
        if (value == 0 || value == 28) concealed = false;
        if (value == 8) concealed = true;
        if ((value == 38 || value == 48) && i + 1 < n) {
            long kind = csi.args[i + 1].value;
            size_t left = n - i - 2;
            last = i + 1 +
                   (kind == 5   ? std::min<size_t>(1, left)
                    : kind == 2 ? std::min<size_t>(3, left)
                                : 0);
        }
        while (last + 1 < n && csi.args[last].more) ++last;
        i = last + 1;
    }
    return concealed;
}

// DECCOLM: the width stays 80, but the screen is cleared, the cursor goes
// home and the margins are the whole screen again, as a VT100 does.
void ColumnMode(const ChildControls& c, TerminalWrite write) {
    Write(write, "\x1b[r");
    if (c.margins_mode) Write(write, "\x1b[s");
    Write(write, "\x1b[H\x1b[2J");
}

void DecModes(Piece& p, const Csi& csi, size_t i) {
    ChildControls& c = p.c;
    bool set = csi.final == 'h', column = false;
    for (size_t k = 0; k < csi.count; ++k) {
        switch (csi.args[k].value) {
        case 3: column = true; break;
        case 69: c.margins_mode = set; break;
        case 1048:
        case 1049: // the second screen saves the cursor as ESC 7 does
            if (set) {
                Save(c);
            } else {
                WriteThrough(p, i);
                Restore(c, p.write);
            }
            break;
        }
    }
    if (column) {
        WriteThrough(p, i);
        ColumnMode(c, p.write);
    }
}

// DECSTBM: a region needs two rows at least. libvterm 0.1.4 takes one of a
// single row, where every line feed then scrolls the line away.
bool RegionTooSmall(const Csi& csi) {
    auto row = [&](size_t k, long otherwise) {
        long value = k < csi.count ? csi.args[k].value : -1;
        return value <= 0 ? otherwise : std::min<long>(value, ScreenHeight);
    };
    return csi.count <= 2 && row(0, 1) >= row(1, ScreenHeight);
}

void CsiDone(Piece& p, std::string_view seq, size_t i) {
    ChildControls& c = p.c;
    // libvterm 0.1.4 homes the cursor on CSI s and ignores CSI u; programs
    // written for ANSI terminals save and restore the cursor with them.
    if (seq == "\x1b[s" && !c.margins_mode) {
        WriteBefore(p, i);
        Write(p.write, SaveCursor);
        return Save(c);
    }
    if (seq == "\x1b[u") {
        WriteBefore(p, i);
        Write(p.write, RestoreCursor);
        return Restore(c, p.write);
    }
    if (std::string_view("mhlr").find(seq.back()) == std::string_view::npos) return;
    Csi csi;
    if (!ParseCsi(seq, csi)) return;
    if (csi.leader == 0 && csi.final == 'r' && RegionTooSmall(csi)) {
        // CAN in its place: its ESC ended whatever sequence was under way,
        // which libvterm would otherwise take up again after it.
        WriteBefore(p, i);
        return Write(p.write, "\x18");
    }
    if (csi.leader == 0 && csi.final == 'm') {
        bool concealed = ConcealedAfter(c.concealed, csi);
        if (concealed != c.concealed) WriteThrough(p, i); // the text before keeps its look
        c.concealed = concealed;
    }
    if (csi.leader == '?' && (csi.final == 'h' || csi.final == 'l')) DecModes(p, csi, i);
}

// ---- The scan --------------------------------------------------------------------

using Scan = ChildControls::Scan;

// A byte outside any sequence we read: text, a string's body, the rest of
// an overlong sequence.
void Passing(ChildControls& c, unsigned char b) {
    switch (c.scan) {
    case Scan::Text: ShiftControl(c, b); break;
    case Scan::String:
        if (b == Bel || b == Can || b == Sub) c.scan = Scan::Text;
        break;
    case Scan::Overlong:
        if ((b >= 0x40 && b <= 0x7e) || b == Can || b == Sub) c.scan = Scan::Text;
        ShiftControl(c, b);
        break;
    default: break;
    }
}

// Byte i of an escape or control sequence.
void InSequence(Piece& p, unsigned char b, size_t i) {
    ChildControls& c = p.c;
    if (p.start == Nowhere) c.held += static_cast<char>(b);
    std::string_view seq = Sequence(p, i);
    if (b == Esc) { // the sequence so far is abandoned; a new one starts here
        if (p.start == Nowhere) {
            c.held.pop_back();
            Write(p.write, c.held);
            c.held.clear();
            p.from = i;
        }
        p.start = i;
        c.scan = Scan::Escape;
        return;
    }
    auto end = [&](Scan next) {
        EndPlain(p, i);
        c.scan = next;
    };
    if (b == Can || b == Sub) return end(Scan::Text);
    if (b < 0x20) return ShiftControl(c, b);
    if (seq.size() > HeldLimit) return end(Scan::Overlong);
    if (c.scan == Scan::Csi) {
        if (b >= 0x80) return end(Scan::Text); // libvterm gives up the sequence
        if (b < 0x40 || b > 0x7e) return;
        CsiDone(p, seq, i);
        return end(Scan::Text);
    }
    // An escape sequence runs to its final byte; libvterm passes over
    // bytes outside ASCII in it.
    if (seq.size() == 2 && b == '[') {
        c.scan = Scan::Csi;
    } else if (seq.size() == 2 && (b == ']' || b == 'P')) {
        end(Scan::String);
    } else if (b >= 0x30 && b <= 0x7e) {
        EscapeDone(p, seq, i);
        end(Scan::Text);
    }
}

// ---- Characters cut in two ----------------------------------------------------
// libvterm 0.1.4 loses a UTF-8 character cut between two writes when the
// first of them starts with ASCII, so a cut character waits until it is whole.

size_t Utf8Length(unsigned char lead) { return lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2; }

bool Continues(unsigned char b) { return (b & 0xc0) == 0x80; }

// Where the character cut off at the end of text[from, size) starts; size
// when none is.
size_t CutCharacter(const char* text, size_t from, size_t size) {
    for (size_t back = 1; back <= 3 && back <= size - from; ++back) {
        auto b = static_cast<unsigned char>(text[size - back]);
        if (b < 0x80) break;
        if (b >= 0xc0) return Utf8Length(b) > back ? size - back : size;
    }
    return size;
}

// Completes a character cut off last time from the first bytes of this
// piece; returns how many it took.
size_t CompleteCut(ChildControls& c, const char* bytes, size_t size, TerminalWrite write) {
    size_t i = 0;
    auto need = Utf8Length(static_cast<unsigned char>(c.cut[0]));
    while (i < size && c.cut.size() < need && Continues(static_cast<unsigned char>(bytes[i])))
        c.cut += bytes[i++];
    if (c.cut.size() == need || i < size) {
        Write(write, c.cut);
        c.cut.clear();
    }
    return i;
}

// libvterm decodes a run of text that starts outside ASCII as UTF-8
// throughout, past the set shifted in: with another set than ASCII in, the
// run is cut where ASCII starts.
bool CutBeforeAscii(const Piece& p, unsigned char b, size_t i) {
    return b < 0x80 && i > p.from && static_cast<unsigned char>(p.bytes[i - 1]) >= 0x80 &&
           p.c.scan == Scan::Text && p.c.sets.designated[p.c.sets.shifted] != 'B';
}

// A byte of text that changes nothing here.
bool PlainText(char b) { return b != Esc && b != ShiftOut && b != ShiftIn; }

// Where the text from i on stops being plain: printable ASCII goes by in
// runs, anything else a byte at a time.
size_t PastPlainText(const char* bytes, size_t i, size_t size) {
    while (i < size) {
        i += PrintableRun(bytes + i, size - i);
        if (i == size || !PlainText(bytes[i])) break;
        ++i;
    }
    return i;
}

} // namespace

void WriteThroughControls(ChildControls& c, const char* bytes, size_t size, TerminalWrite write) {
    Piece p{c, bytes, size, write};
    p.from = c.cut.empty() ? 0 : CompleteCut(c, bytes, size, write);
    if (!c.cut.empty()) return; // still not whole
    for (size_t i = p.from; i < size; ++i) {
        if (c.scan == Scan::Text && c.sets.designated[c.sets.shifted] == 'B')
            i = PastPlainText(bytes, i, size); // the common case, quickly
        if (i == size) break;
        auto b = static_cast<unsigned char>(bytes[i]);
        if (c.scan == Scan::Escape || c.scan == Scan::Csi) {
            InSequence(p, b, i);
        } else if (b == Esc) {
            p.start = i;
            c.scan = Scan::Escape;
        } else {
            if (CutBeforeAscii(p, b, i)) {
                Write(write, std::string_view(bytes + p.from, i - p.from));
                p.from = i;
            }
            Passing(c, b);
        }
    }
    if (c.scan == Scan::Escape || c.scan == Scan::Csi) { // the rest waits for the next piece
        if (p.start != Nowhere) {
            Write(write, std::string_view(bytes + p.from, p.start - p.from));
            c.held.assign(bytes + p.start, size - p.start);
        }
        return;
    }
    size_t cut = c.scan == Scan::Text ? CutCharacter(bytes, p.from, size) : size;
    Write(write, std::string_view(bytes + p.from, cut - p.from));
    c.cut.assign(bytes + cut, size - cut);
}

} // namespace ternok
