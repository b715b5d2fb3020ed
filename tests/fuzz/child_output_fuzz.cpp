// The child-output fuzzer: random and mutated terminal output (valid and
// broken sequences, UTF-8 and invalid bytes, huge parameter lists, long
// strings, escape-heavy streams) through the interpreter of a program's
// output, cut into writes in several ways. Nothing may crash, hang or read
// beyond what it was given (the sanitizers watch that; libvterm, which they
// do not instrument, is watched by glibc's heap checks in the release
// build), the cursors stay on the 80x25 screen, every cell keeps a colour
// the screen can show, and memory stays bounded.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "shared/backend.h"
#include "targets.h"
#include "term/child_console.h"
#include "ui/console.h"

namespace ternok::fuzz {

namespace {

// ---- Making output -----------------------------------------------------------------

std::string Number(Rng& rng) {
    // One draw in eight leaves the number out, one repeats a single digit 6 to 40 times, which at
    // full length is past what 64 bits hold, and one goes up to 99999. The other five stay at 0 to
    // 29, small enough to fall on the 80x25 screen.
    switch (rng.below(8)) {
    case 0: return "";
    case 1: return std::string(rng.between(6, 40), static_cast<char>('0' + rng.below(10))); // huge
    case 2: return std::to_string(rng.below(100000));
    default: return std::to_string(rng.below(30));
    }
}

std::string Csi(Rng& rng) {
    static const char finals[] = "@ABCDEFGHIJKLMPSTXZ`abcdefghlmnpqrstux";
    std::string s = "\x1b[";
    if (rng.chance(30)) s += "?>=<"[rng.below(4)];
    // Nine times in ten there are 0 to 5 parameters; otherwise 15 to 200, to try whatever room the
    // interpreter keeps for them. As Number may give "", lists such as "3;;7" or ";" come up too.
    int params =
        rng.chance(10) ? static_cast<int>(rng.between(15, 200)) : static_cast<int>(rng.below(6));
    for (int i = 0; i < params; ++i) {
        if (i) s += rng.chance(15) ? ':' : ';';
        s += Number(rng);
    }
    if (rng.chance(10)) s += " !\"$'"[rng.below(5)];
    if (rng.chance(5)) return s; // no final byte: text takes over
    // The -1 keeps the literal's closing NUL out of the draw. One time in ten the final is any
    // byte from 0x40 to 0x7e, so finals outside the list are tried as well.
    s += rng.chance(90) ? finals[rng.below(sizeof finals - 1)]
                        : static_cast<char>(rng.between(0x40, 0x7e));
    return s;
}

std::string Text(Rng& rng) {
    static const char* const pieces[] = {
        "Привет",           "╔═╗║╚╝",       "€✓",       "日本",     "e\xcc\x81",
        "\xf0\x9f\x98\x80",                                                     // wide, combining
        "\xc0\x80",         "\xed\xa0\x80", "\xff\xfe", "\x80\x81", "\xe2\x82", // broken UTF-8
    };
    // A piece may end in the middle of a character, as "\xe2\x82" does, so the first byte of the
    // next token meets a decoder that is still waiting for more.
    if (rng.chance(40)) return pieces[rng.below(sizeof pieces / sizeof pieces[0])];
    std::string s(rng.between(1, 120), ' ');
    for (char& c : s) c = static_cast<char>(rng.between(32, 126));
    return s;
}

std::string Str(Rng& rng) {
    static const char* const openers[] = {"\x1b]0;", "\x1b]2;", "\x1b]", "\x1bP$q",
                                          "\x1bP",   "\x1b_",   "\x1b^", "\x1bX"};
    // These are std::string because the last one holds a NUL: as a plain C string it would stop
    // after its ESC, so its length of 3 is given. The empty ender leaves the string open, and the
    // tokens after it run into it.
    static const std::string enders[] = {"\a",   "\x1b\\",   "",
                                         "\x9c", "\x1b\n\\", std::string("\x1b\0\\", 3)};
    std::string s = openers[rng.below(8)];
    std::size_t n = rng.chance(10) ? rng.between(1000, 200000) : rng.below(40);
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(rng.between(32, 126));
    // The random text rarely ends in something a "\x1bP$q" request could name, so half of these
    // get one of seven likely last characters.
    if (s.compare(0, 4, "\x1bP$q") == 0 && rng.chance(50)) s += "mrs q\"q"[rng.below(7)];
    return s + enders[rng.below(6)];
}

std::string Known(Rng& rng) {
    // Where ESC is followed by a letter or digit the literal is split in two, because a hex escape
    // takes every hex digit after it: "\x1bc" would be read as one escape of value 0x1bc, not ESC
    // and c.
    static const char* const sequences[] = {
        "\x1b[?1049h",
        "\x1b[?1049l",
        "\x1b[?47h",
        "\x1b[?47l",
        "\x1b[?25l",
        "\x1b[?25h",
        "\x1b[6n",
        "\x1b[c",
        "\x1b[>c",
        "\x1b[5n",
        "\x1b[?6h",
        "\x1b[?6l",
        "\x1b[?7l",
        "\x1b[?7h",
        "\x1b[4h",
        "\x1b[4l",
        "\x1b[?69h",
        "\x1b[?69l",
        "\x1b[2J",
        "\x1b[K",
        "\x1b[3;20r",
        "\x1b[r",
        "\x1b[5;70s",
        "\x1b"
        "c",
        "\x1b"
        "7",
        "\x1b"
        "8",
        "\x1b"
        "D",
        "\x1b"
        "M",
        "\x1b"
        "E",
        "\x1b(0",
        "\x1b(B",
        "\x1b#8",
        "\x1b%G",
        "\x1bN",
        "\x1bO",
        "\x1b[38;5;196m",
        "\x1b[38;2;1;2;3m",
        "\x1b[48:2::10:20:30m",
        "\x1b[0m",
        "\x1b[1;7m",
        "\x1b[H",
        "\x1b[25;80H",
    };
    return sequences[rng.below(sizeof sequences / sizeof sequences[0])];
}

// Of ten draws two give a Csi, two a Known sequence, two Text, and one each a Str, a control, a C1
// byte and a NUL. A control may be a lone ESC, which then joins up with the first bytes of the
// next token.
std::string Token(Rng& rng) {
    static const char controls[] = "\n\r\t\b\a\x0b\x0c\x0e\x0f\x18\x1a\x7f\x1b";
    switch (rng.below(10)) {
    case 0:
    case 1: return Csi(rng);
    case 2: return Str(rng);
    case 3:
    case 4: return Known(rng);
    case 5: return std::string(1, controls[rng.below(sizeof controls - 1)]);
    case 6: return std::string(1, static_cast<char>(rng.between(0x80, 0x9f))); // C1 bytes
    case 7: return std::string(1, '\0');
    default: return Text(rng);
    }
}

// Escape-heavy streams: short pieces side by side, most of them an escape or
// a byte beyond ASCII, so that sequences cut each other short, characters
// are cut by sequences and controls (and completed after them), and
// character sets change in between.
std::string EscapeHeavyToken(Rng& rng) {
    static const char controls[] = "\r\n\b\t\x0e\x0f\x18\x1a\x1b";
    static const char escapes[] = "78DEHMNOZcno=>";
    static const char finals[] = "@ABCDEFGHIJKLMPSTXZ`abdeghlmnpqrsu";
    auto any = [&](uint32_t lo, uint32_t hi) { return static_cast<char>(rng.between(lo, hi)); };
    switch (rng.below(10)) {
    case 0: return {'\x1b', any(0x20, 0x7e)};
    case 1: return {'\x1b', escapes[rng.below(sizeof escapes - 1)]};
    case 2: return {'\x1b', "()*+"[rng.below(4)], "0AB"[rng.below(3)]}; // a character set
    case 3: {
        std::string s = "\x1b[";
        if (rng.chance(50)) s += std::to_string(rng.below(30));
        return s + (rng.chance(80) ? finals[rng.below(sizeof finals - 1)] : any(0x40, 0x7e));
    }
    case 4: return {any(0xc0, 0xff)};                  // a lead
    case 5: return {any(0x80, 0xbf)};                  // a continuation, a raw C1 byte
    case 6: return {any(0xc2, 0xcd), any(0x80, 0xbf)}; // C1 controls, combining marks
    case 7: return {controls[rng.below(sizeof controls - 1)]};
    case 8: return std::string(rng.between(1, 3), any(0x20, 0x7e));
    default: return Text(rng);
    }
}

Bytes EscapeHeavy(Rng& rng) {
    Bytes out;
    for (uint32_t i = rng.between(2, 30); i > 0; --i) out += EscapeHeavyToken(rng);
    return out;
}

Bytes NewOutput(Rng& rng) {
    Bytes out;
    int tokens = static_cast<int>(rng.between(1, 200));
    for (int i = 0; i < tokens; ++i) {
        std::string t = Token(rng);
        int repeat = rng.chance(5) ? static_cast<int>(rng.between(2, 500)) : 1;
        // The size is tested before each append, so the output can pass 1 MiB by at most one
        // token. Once there, later tokens are still drawn but add nothing.
        for (int k = 0; k < repeat && out.size() < (1u << 20); ++k) out += t;
    }
    return out;
}

using MakeToken = std::string (*)(Rng&);

Bytes Mutated(Rng& rng, Bytes b, MakeToken token) {
    int changes = static_cast<int>(rng.between(1, 10));
    for (int i = 0; i < changes; ++i) {
        std::size_t at = b.empty() ? 0 : rng.below(static_cast<uint32_t>(b.size()));
        switch (rng.below(5)) {
        case 0:
            if (!b.empty()) b[at] = static_cast<char>(rng.below(256));
            break;
        case 1: b.insert(at, token(rng)); break;
        case 2: b.erase(at, rng.between(1, 64)); break;
        case 3:
            if (!b.empty() && b.size() < (1u << 20))
                b.insert(at, b.substr(at, rng.between(1, 256)));
            break;
        default: b.insert(at, 1, "\x1b[;:?\a\\"[rng.below(7)]); break;
        }
    }
    return b;
}

// A new input, or one made from earlier ones.
Bytes Generate(Rng& rng, const std::vector<Bytes>& earlier, Bytes (*make)(Rng&), MakeToken token) {
    if (!earlier.empty() && rng.chance(40)) {
        Bytes b = Mutated(rng, earlier[rng.below(static_cast<uint32_t>(earlier.size()))], token);
        if (rng.chance(20)) b += earlier[rng.below(static_cast<uint32_t>(earlier.size()))];
        return b.size() > (2u << 20) ? b.substr(0, 2u << 20) : b;
    }
    return make(rng);
}

Bytes GenerateOutput(Rng& rng, const std::vector<Bytes>& earlier) {
    return Generate(rng, earlier, NewOutput, Token);
}

Bytes GenerateEscapes(Rng& rng, const std::vector<Bytes>& earlier) {
    return Generate(rng, earlier, EscapeHeavy, EscapeHeavyToken);
}

// ---- Checking -------------------------------------------------------------------

class NoBackend : public Backend {
  public:
    void present(const ScreenImage&) override {}
    int readinput(std::string&) override { return 27; }
    bool waitkey(const int*, int, int) override { return false; }
    void separate_pastes(bool) override {}
    [[noreturn]] void terminate(int) override { throw 0; }
};

// Keys and answers for the program are bounded by the interpreter.
constexpr std::size_t MostInput = 64 * 1024;
constexpr std::size_t MostHeapGrowth = 4 << 20;

std::string ScreenFault(const char* when) {
    const ScreenImage& s = con::screen();
    std::string at = std::string(" ") + when;
    if (s.cursor_x < 1 || s.cursor_x > ScreenWidth || s.cursor_y < 1 || s.cursor_y > ScreenHeight)
        return "hardware cursor off the screen" + at;
    if (con::screen_x() < 1 || con::screen_x() > ScreenWidth || con::screen_y() < 1 ||
        con::screen_y() > ScreenHeight)
        return "console cursor off the screen" + at;
    // The top bit of an attribute would make a background of 8 to 15. Interpret starts with a
    // background of start_y % 8, so the bit does not come from the starting colours.
    for (const auto& row : s.cells)
        for (const Cell& c : row)
            if (c.attr & 0x80) return "a cell with a background the screen cannot show" + at;
    return "";
}

// Each write is a block of its own, so that reading past it is seen.
std::string Interpret(const Bytes& input, const std::vector<std::size_t>& cuts, int start_x,
                      int start_y) {
    con::reset();
    con::textcolor(static_cast<int>(start_x % 16));
    con::textbackground(start_y % 8);
    con::clrscr();
    con::move_cursor(start_x, start_y);
    // Measured before BeginChildScreen, so what the child screen itself allocates counts towards
    // the growth.
    std::size_t heap = HeapInUse();
    BeginChildScreen();
    std::size_t at = 0;
    // Each cut is the end of a write and the start of the next, so cuts must rise and finish at
    // the input's size: {3, 5} feeds bytes 0 to 2, then 3 and 4. For an empty input the cut {0}
    // makes one write of no bytes.
    for (std::size_t cut : cuts) {
        std::vector<char> piece(input.begin() + static_cast<long>(at),
                                input.begin() + static_cast<long>(cut));
        FeedChildScreen(piece.data(), piece.size());
        at = cut;
        if (ChildInput().size() > MostInput) return "the answers for the program grew unbounded";
    }
    // The screen and the heap are checked while the child screen is still open; after
    // EndChildScreen the state the program left behind could no longer be seen.
    if (std::string f = ScreenFault("while the program printed"); !f.empty()) return f;
    if (HeapInUse() > heap + MostHeapGrowth) return "memory grew by more than 4 MB";
    EndChildScreen();
    con::present();
    return ScreenFault("after the program ended");
}

// Ends of pieces of `size` bytes each.
std::vector<std::size_t> EveryPiece(std::size_t input, std::size_t size) {
    std::vector<std::size_t> cuts;
    for (std::size_t at = size; at < input + size; at += size) cuts.push_back(std::min(at, input));
    return cuts;
}

// Inputs up to this long are also cut into pieces of every size.
constexpr std::size_t CutEveryWay = 160;

// The same output in one write, byte by byte (when short), in pieces of
// every size (when shorter) and cut at places that follow from its bytes,
// so a saved case cuts it the same way.
std::string CheckOutput(const Bytes& input) {
    NoBackend backend;
    Backend* before = con::attached();
    con::attach(&backend);
    Rng rng(HashOf(input));
    std::vector<std::vector<std::size_t>> cuttings = {{input.size()}};
    if (input.size() <= 4096) cuttings.push_back(EveryPiece(input.size(), 1));
    for (std::size_t size = 2; size < input.size() && input.size() <= CutEveryWay; ++size)
        cuttings.push_back(EveryPiece(input.size(), size));
    cuttings.emplace_back();
    for (std::size_t at = 0; at < input.size();) {
        at = std::min(input.size(), at + 1 + rng.below(rng.chance(50) ? 16 : 20000));
        cuttings.back().push_back(at);
    }
    std::string failure;
    for (const auto& cuts : cuttings) {
        int x = static_cast<int>(rng.between(1, 80)), y = static_cast<int>(rng.between(1, 25));
        failure = Interpret(input, cuts, x, y);
        if (!failure.empty()) break;
    }
    EndChildScreen();
    con::attach(before);
    return failure;
}

} // namespace

const Target& ChildOutputTarget() {
    static const Target target{"child_output", "inputs", GenerateOutput, CheckOutput, OneInput};
    return target;
}

const Target& ChildEscapesTarget() {
    static const Target target{"child_escapes", "inputs", GenerateEscapes, CheckOutput, OneInput};
    return target;
}

} // namespace ternok::fuzz
