// The key fuzzer: random key streams through the whole editor on a headless
// backend. Whenever the editor asks for the next key, everything before it
// has been handled, and the grid, the cursor, the menu position, the file
// name and the screen must be what the model says.
#include <ftw.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>

#include "app/mainloop.h"
#include "editor/grid.h"
#include "key_model.h"
#include "shared/file_names.h"
#include "targets.h"
#include "terminal/keydecoder.h"
#include "ui/console.h"
#include "ui/menu.h"

namespace ternok::fuzz {

namespace {

// ---- Checking --------------------------------------------------------------------

std::string Describe(const KeyEvent& e) {
    if (e.kind == KeyEvent::Kind::Paste) return "a paste of " + std::to_string(e.text.size());
    return (e.kind == KeyEvent::Kind::Extended ? "x " : "k ") + std::to_string(e.code);
}

std::string CellText(const Cell& c) {
    char s[48];
    std::snprintf(s, sizeof s, "code %d, colours %d on %d", c.ch, c.fg(), c.bg());
    return s;
}

// What differs between the editor and the model, or "".
std::string Differences(const KeyModel& m) {
    if (m.mode == Mode::Ended) return "the editor did not end on Exit and Enter";
    if (std::memcmp(ProgramText, m.text, sizeof m.text) != 0) {
        for (int i = 0; i < Rows * Columns; ++i)
            if (ProgramText[i] != m.text[i / Columns][i % Columns])
                return "grid row " + std::to_string(i / Columns) + ", column " +
                       std::to_string(i % Columns) + " holds " + std::to_string(ProgramText[i]) +
                       ", not " + std::to_string(m.text[i / Columns][i % Columns]);
    }
    if (XPos != m.x || YPos != m.y || NumberFirstLine != m.first)
        return "cursor " + std::to_string(XPos) + "," + std::to_string(YPos) + "," +
               std::to_string(NumberFirstLine) + ", not " + std::to_string(m.x) + "," +
               std::to_string(m.y) + "," + std::to_string(m.first);
    if (MenuPosition != m.menu)
        return "menu position " + std::to_string(MenuPosition) + ", not " + std::to_string(m.menu);
    if (m.name != ProgramFileName) return "file name " + std::string(ProgramFileName);
    static ExpectedScreen expected;
    Expect(m, expected);
    const ScreenImage& shown = con::screen();
    unsigned differs = 0;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            differs |= (CellBits(shown.cells[y][x]) ^ expected.bits[y][x]) & expected.mask[y][x];
    for (int y = 0; differs && y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if ((CellBits(shown.cells[y][x]) ^ expected.bits[y][x]) & expected.mask[y][x])
                return "screen column " + std::to_string(x + 1) + ", row " + std::to_string(y + 1) +
                       ": " + CellText(shown.cells[y][x]) + ", not " +
                       CellText(Cell{static_cast<uint8_t>(expected.bits[y][x]),
                                     static_cast<uint8_t>(expected.bits[y][x] >> 8)});
    if (shown.cursor_visible != expected.cursor_visible)
        return std::string("hardware cursor ") + (shown.cursor_visible ? "shown" : "hidden");
    if (shown.cursor_visible &&
        (shown.cursor_x != expected.cursor_x || shown.cursor_y != expected.cursor_y))
        return "hardware cursor at " + std::to_string(shown.cursor_x) + "," +
               std::to_string(shown.cursor_y);
    return "";
}

// ---- The headless backend ----------------------------------------------------------

struct StreamDone {};
struct Mismatch {
    std::string what;
};
struct Ended {
    int status;
};

class KeyStreamBackend : public Backend {
  public:
    explicit KeyStreamBackend(const std::vector<KeyEvent>& events) : events_(events) {
        StartModel(model_);
    }

    const KeyModel& model() const { return model_; }
    std::size_t handled() const { return next_; }

    void present(const ScreenImage&) override {}
    bool waitkey(const int*, int, int) override { return true; }
    void separate_pastes(bool) override {}
    [[noreturn]] void terminate(int status) override { throw Ended{status}; }

    // At the first code or piece of an event the editor has done with every
    // event before it.
    int readinput(std::string& pasted) override {
        while (served_ == count_ && served_pieces_ == pieces_.size()) {
            if (std::string d = Differences(model_); !d.empty()) throw Mismatch{d};
            if (next_ >= events_.size() || !Follows(model_, events_[next_])) throw StreamDone{};
            const KeyEvent& e = events_[next_++];
            ApplyKey(model_, e);
            count_ = KeyCodes(e, codes_);
            served_ = 0;
            pieces_.clear();
            served_pieces_ = 0;
            if (e.kind == KeyEvent::Kind::Paste) ThroughTheDecoder(e.text);
        }
        if (served_ < count_) return codes_[served_++];
        pasted = pieces_[served_pieces_++];
        return PastedInput;
    }

  private:
    // The paste as the terminal backend hands it on: its bytes between the
    // markers fed to the key decoder in pieces cut at random, each piece of
    // pasted text it gives one readinput.
    void ThroughTheDecoder(const Bytes& text) {
        Bytes sent = "\x1b[200~" + text + "\x1b[201~";
        Rng rng(HashOf(sent));
        for (std::size_t at = 0; at < sent.size();) {
            std::size_t n = std::min<std::size_t>(sent.size() - at, 1 + rng.below(64));
            decoder_.feed(reinterpret_cast<const uint8_t*>(sent.data() + at), n);
            at += n;
            while (decoder_.has_input()) {
                Input in = decoder_.next_input();
                if (!std::holds_alternative<PastedText>(in))
                    throw Mismatch{"the decoder made a key of a paste"};
                pieces_.push_back(std::get<PastedText>(in).text);
            }
        }
        if (decoder_.waiting() != KeyDecoder::Wait::None)
            throw Mismatch{"the decoder still waits after a paste's end"};
    }

    const std::vector<KeyEvent>& events_;
    std::size_t next_ = 0;
    int codes_[2] = {};
    int count_ = 0, served_ = 0;
    std::vector<std::string> pieces_;
    std::size_t served_pieces_ = 0;
    KeyDecoder decoder_;
    KeyModel model_;
};

// New and Exit keep a changed text beside it (Zero.tnk.save, ...): a stream
// runs in a folder of its own, removed with those copies afterwards, so every
// stream finds the same empty folder.
class OwnFolder {
  public:
    OwnFolder() {
        if (getcwd(previous_, sizeof previous_) == nullptr) std::abort();
        const char* tmp = std::getenv("TMPDIR");
        std::snprintf(path_, sizeof path_, "%s/ternok-keys-XXXXXX", tmp && *tmp ? tmp : "/tmp");
        if (mkdtemp(path_) == nullptr || chdir(path_) != 0) std::abort();
    }
    ~OwnFolder() {
        if (chdir(previous_) != 0) std::abort();
        nftw(path_, Remove, 8, FTW_DEPTH | FTW_PHYS);
    }
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

  private:
    static int Remove(const char* path, const struct stat*, int, struct FTW*) {
        return remove(path);
    }
    char previous_[PATH_MAX], path_[PATH_MAX];
};

std::string CheckKeys(const Bytes& input) {
    std::vector<KeyEvent> events = ParseKeys(input);
    OwnFolder folder;
    KeyStreamBackend backend(events);
    Backend* before = con::attached();
    con::attach(&backend);
    ResetAllState();
    std::string failure;
    try {
        RunTernok();
    } catch (const StreamDone&) {
    } catch (const Mismatch& m) {
        failure = m.what;
    } catch (const Ended& e) {
        if (backend.model().mode != Mode::Ended || e.status != 0)
            failure = "the editor ended with status " + std::to_string(e.status);
    }
    con::attach(before);
    if (!failure.empty() && backend.handled() > 0)
        failure = "after event " + std::to_string(backend.handled()) + " (" +
                  Describe(events[backend.handled() - 1]) + "): " + failure;
    return failure;
}

// ---- Making streams ---------------------------------------------------------------

// Keys a keyboard gives that the editor has no use for.
constexpr uint8_t IdleScans[] = {59, 60, 61, 62, 63, 64, 65, 66,  67,
                                 68, 71, 73, 79, 81, 82, 83, 133, 134};

KeyEvent Anything(Rng& rng) {
    switch (rng.below(6)) {
    case 0: return Extended(IdleScans[rng.below(sizeof IdleScans)]);
    case 1: return Extended(rng.below(256));   // any scan code, 0 and the dispatched ones too
    case 2: return Key(rng.between(128, 255)); // CP866 letters
    case 3: return Key(rng.between(1, 31));    // control codes, Esc among them
    default: return Key(rng.between(32, 127));
    }
}

KeyEvent Arrow(Rng& rng) {
    constexpr uint8_t arrows[] = {scan::Up, scan::Left, scan::Right, scan::Down};
    return Extended(arrows[rng.below(4)]);
}

// ---- Pastes -------------------------------------------------------------------------

// What may stand in copied text beyond plain characters: line ends of every
// kind, TAB, controls (also the start of the end marker and a start marker
// inside the paste), DEL, and bytes of 128 and above (Cyrillic, a box line,
// the ⌂ and ☺ that stand for control codes in the code page, an overlong
// 'A', broken and stray UTF-8).
const char* const PasteBits[] = {
    "\r",           "\n",       "\r\n",      "\n\r",     "\t",           "\x1b",
    "\x1b[",        "\x1b[201", "\x1b[200~", "\x1b[A",   "\x7f",         "\x08",
    "\x03",         "\x00",     "\xd0\x96",  "\xd0\xb6", "\xe2\x94\x80", "\xe2\x8c\x82",
    "\xe2\x98\xba", "\xc1\x81", "\xd0",      "\x96",     "\xff",         "\xc2\x85",
};

// A line as students copy code: indented by blanks or a TAB, then words.
void CodeLine(Rng& rng, Bytes& out) {
    static const char* const words[] = {
        "x := 1;", "output x", "while x < 10 do", "od", "if a > b then", "fi", "end", "var a, b;"};
    if (rng.chance(50)) out.append(rng.below(9), ' ');
    if (rng.chance(20)) out += '\t';
    out += words[rng.below(8)];
    out += rng.chance(70) ? "\r\n" : rng.chance(50) ? "\n" : "\r";
}

// Short pastes, lines of code, and long ones that overflow a row or the grid.
KeyEvent APaste(Rng& rng) {
    uint32_t size = rng.chance(60)   ? rng.between(1, 20)
                    : rng.chance(75) ? rng.between(20, 400)
                                     : rng.between(400, 12000);
    int lines = rng.chance(30) ? 0 : static_cast<int>(rng.between(1, 100)); // lines per 100 bytes
    bool code = rng.chance(30);
    Bytes text;
    while (text.size() < size) {
        uint32_t pick = rng.below(100);
        if (code)
            CodeLine(rng, text);
        else if (pick < static_cast<uint32_t>(lines) / 4)
            text += rng.chance(50) ? "\r\n" : rng.chance(50) ? "\n" : "\r";
        else if (pick < 85)
            text += static_cast<char>(rng.between(32, 126));
        else
            text += PasteBits[rng.below(std::size(PasteBits))];
    }
    return Pasted(std::move(text));
}

// ---- Key streams ---------------------------------------------------------------------

// One stretch of editing keys: bursts that reach the edges of rows and of
// the grid as well as single keys, and pastes.
void EditingKeys(Rng& rng, std::vector<KeyEvent>& out) {
    if (rng.chance(4)) return out.push_back(APaste(rng));
    uint32_t pick = rng.below(100);
    int burst = rng.chance(20) ? static_cast<int>(rng.between(10, 120)) : 1;
    for (int i = 0; i < burst; ++i) {
        if (pick < 45)
            out.push_back(Key(rng.chance(90) ? rng.between(32, 126) : 127));
        else if (pick < 55)
            out.push_back(Key(ascii::Enter));
        else if (pick < 67)
            out.push_back(Key(ascii::Backspace));
        else if (pick < 90)
            out.push_back(Arrow(rng));
        else if (pick < 97)
            out.push_back(Anything(rng));
        else
            out.push_back(rng.chance(50) ? Extended(ascii::Backspace)
                                         : Extended(ascii::Enter)); // dispatched either way
    }
}

// Keys in the menu bar, in a window or in the prompt, as the model stands.
KeyEvent KeyIn(const KeyModel& m, Rng& rng) {
    if (rng.chance(5)) return APaste(rng);
    switch (m.mode) {
    case Mode::Menu: {
        uint32_t pick = rng.below(100);
        if (pick < 40) return Extended(rng.chance(50) ? scan::Left : scan::Right);
        if (pick < 50) return Key(rng.chance(50) ? scan::Left : scan::Right); // K and M move too
        if (pick < 60) return Anything(rng);
        if (pick < 75) return Key(rng.chance(50) ? ascii::Tab : ascii::Escape);
        return Key(ascii::Enter); // not followed on Compile and Run: moved off those below
    }
    case Mode::Prompt: {
        uint32_t pick = rng.below(100);
        if (pick < 55) return Key(rng.between(32, 127));
        if (pick < 70) return Key(ascii::Backspace);
        if (pick < 85) return Anything(rng);
        return Key(ascii::Escape);
    }
    case Mode::Exit: return rng.chance(3) ? Key(ascii::Enter) : Anything(rng);
    default: return Anything(rng);
    }
}

std::vector<KeyEvent> NewStream(Rng& rng) {
    std::vector<KeyEvent> events;
    KeyModel m;
    StartModel(m);
    std::size_t length = rng.between(200, 3000);
    while (events.size() < length && m.mode != Mode::Ended) {
        std::size_t from = events.size();
        if (m.mode == Mode::Editing && !rng.chance(3))
            EditingKeys(rng, events);
        else if (m.mode == Mode::Editing)
            events.push_back(Key(ascii::Tab));
        else
            events.push_back(KeyIn(m, rng));
        for (std::size_t i = from; i < events.size(); ++i) {
            if (!Follows(m, events[i])) { // Compile or Run chosen: move on instead
                events[i] = Extended(scan::Right);
                if (!Follows(m, events[i])) events[i] = Key(ascii::Escape);
            }
            ApplyKey(m, events[i]);
        }
    }
    return events;
}

// An earlier stream cut, repeated or changed here and there; the model
// follows whatever comes of it.
std::vector<KeyEvent> Mutated(Rng& rng, std::vector<KeyEvent> events) {
    int changes = static_cast<int>(rng.between(1, 8));
    for (int i = 0; i < changes && !events.empty(); ++i) {
        std::size_t at = rng.below(static_cast<uint32_t>(events.size()));
        std::size_t len = std::min<std::size_t>(rng.between(1, 50), events.size() - at);
        switch (rng.below(4)) {
        case 0:
            events.erase(events.begin() + static_cast<long>(at),
                         events.begin() + static_cast<long>(at + len));
            break;
        case 1: {
            std::vector<KeyEvent> copy(events.begin() + static_cast<long>(at),
                                       events.begin() + static_cast<long>(at + len));
            events.insert(events.begin() + static_cast<long>(at), copy.begin(), copy.end());
            break;
        }
        case 2: events[at] = Anything(rng); break;
        default:
            events.insert(events.begin() + static_cast<long>(at), Key(rng.between(32, 126)));
            break;
        }
    }
    return events;
}

Bytes GenerateKeys(Rng& rng, const std::vector<Bytes>& earlier) {
    if (!earlier.empty() && rng.chance(30))
        return FormatKeys(Mutated(rng, ParseKeys(earlier[rng.below(earlier.size())])));
    return FormatKeys(NewStream(rng));
}

uint64_t CountKeys(const Bytes& input) {
    return static_cast<uint64_t>(std::count(input.begin(), input.end(), '\n'));
}

} // namespace

const Target& KeyTarget() {
    static const Target target{"keys", "keys", GenerateKeys, CheckKeys, CountKeys};
    return target;
}

} // namespace ternok::fuzz
