// The terminal backend: the screen through TerminalScreen, the keys read
// straight from standard input and decoded here, so that a sequence is
// always taken whole, a paste is told from typing, and the key wait can
// watch other descriptors too.
#include "terminal/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "terminal/keydecoder.h"
#include "terminal/terminal_locale.h"
#include "terminal/terminal_screen.h"
#include "terminal/terminal_signals.h"

namespace ternok {

namespace {

// ---- Bracketed paste ------------------------------------------------------------
// A terminal that knows it marks what the user pastes, so the key decoder
// can tell a paste from typing. It is on while the editor has the terminal
// and off whenever the terminal is given back (at the end, from a signal
// handler, while a child program reads the keys). A terminal that does not
// know the mode (DEC private mode 2004) ignores it, as it ignores every
// private mode it lacks.
constexpr std::string_view PasteOnBytes = "\x1b[?2004h";
constexpr std::string_view PasteOffBytes = "\x1b[?2004l";

// Writes the switch to standard output at once. Between two screen updates
// only: the screen's own output has been flushed by then.
void SwitchPasteMarking(bool on) {
    std::string_view bytes = on ? PasteOnBytes : PasteOffBytes;
    while (!bytes.empty()) {
        ssize_t n = write(1, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // a terminal gone away: nothing left to switch
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// ---- The backend -----------------------------------------------------------------

using Clock = std::chrono::steady_clock;

// How long to wait for the rest of a key: after a lone Esc (Esc itself or
// Alt), and inside a sequence or a character that has begun.
constexpr int EscapeWaitMs = 25;
constexpr int SequenceWaitMs = 100;
// A paste arrives as fast as the terminal can write it; this long a pause
// inside one means its end marker was lost, and what follows is typing.
constexpr int PasteWaitMs = 1000;
// A paste still coming is handed on in pieces of about this size, so a long
// one is drawn now and then rather than once per read.
constexpr std::size_t PastePiece = 64 * 1024;

int MsSince(Clock::time_point t) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

class TerminalBackend : public Backend {
  public:
    bool open(const std::string& typed);
    ~TerminalBackend() override;

    void present(const ScreenImage& image) override;
    int readinput(std::string& pasted) override;
    bool input_pending(bool keys_only) override;
    bool waitkey(const int* fds, int nfds, int timeout_ms) override;
    void separate_pastes(bool on) override;
    [[noreturn]] void terminate(int status) override;
    void invalidate() override { screen_.invalidate(); }

  private:
    bool input_ready() const { return pending_scan_ >= 0 || decoder_.has_input(); }
    bool key_ready();
    bool wait_input(const int* fds, int nfds, int timeout_ms, bool keys_only);
    int pending_wait_ms() const;
    bool input_waiting() const;
    void read_input();
    void gather_paste();
    void decoded();
    void give_back();
    void take_signals();

    TerminalScreen screen_;
    KeyDecoder decoder_;
    int pending_scan_ = -1; // the second code of an extended key, not yet read
    Clock::time_point last_byte_;
    bool separate_pastes_ = false; // the terminal's bracketed paste is on
};

// typed: keys that came before the screen opened, read first.
bool TerminalBackend::open(const std::string& typed) {
    if (!screen_.open()) return false;
    std::string restore = screen_.restore_bytes();
    restore += PasteOffBytes;
    terminal_signals::SetRestoreBytes(restore.data(), restore.size());
    decoder_ = KeyDecoder(screen_.utf8());
    decoder_.feed(reinterpret_cast<const uint8_t*>(typed.data()), typed.size());
    last_byte_ = Clock::now();
    separate_pastes(true);
    return true;
}

// The terminal as it was found: no bracketed paste, no full screen, the
// modes of the start.
void TerminalBackend::give_back() {
    separate_pastes(false);
    screen_.close();
}

TerminalBackend::~TerminalBackend() {
    give_back();
    terminal_signals::SetRestoreBytes("", 0); // nothing left to undo
    terminal_signals::RestoreModes();
}

void TerminalBackend::terminate(int status) {
    terminal_signals::BlockEndingSignals();
    give_back();
    terminal_signals::RestoreModes();
    std::exit(status);
}

void TerminalBackend::separate_pastes(bool on) {
    if (on == separate_pastes_) return;
    SwitchPasteMarking(on);
    separate_pastes_ = on;
}

// What the handlers noted: a resize, or a continue after the terminal was
// given back for a stop, when it is taken again as open() took it (with
// the paste marking as it was: off while a child program runs).
void TerminalBackend::take_signals() {
    terminal_signals::Noted noted = terminal_signals::TakeSignals();
    if (noted.continued) {
        screen_.resume();
        if (separate_pastes_) SwitchPasteMarking(true);
    } else if (noted.resized) {
        screen_.resized();
    }
}

// Signals are also taken here, for screens drawn while no key is awaited.
void TerminalBackend::present(const ScreenImage& image) {
    take_signals();
    screen_.show(image);
}

// ---- Keys ----------------------------------------------------------------------

int TerminalBackend::readinput(std::string& pasted) {
    while (!input_ready()) wait_input(nullptr, 0, -1, false);
    if (pending_scan_ >= 0) {
        int scan = pending_scan_;
        pending_scan_ = -1;
        return scan;
    }
    gather_paste();
    Input in = decoder_.next_input();
    if (auto* p = std::get_if<PastedText>(&in)) {
        pasted = std::move(p->text);
        return PastedInput;
    }
    Key k = std::get<Key>(in);
    if (!k.extended) return k.code;
    pending_scan_ = k.code;
    return 0;
}

// What the terminal has sent is read once, without waiting, when nothing
// is decoded yet: a reply the decoder swallows, or half a sequence, is then
// no key, and the screen is drawn before the wait for the rest.
bool TerminalBackend::input_pending(bool keys_only) {
    if (!input_ready() && input_waiting()) read_input();
    return keys_only ? key_ready() : input_ready();
}

// A key is what comes next once pasted text before it is dropped.
bool TerminalBackend::key_ready() {
    while (decoder_.has_input() && std::holds_alternative<PastedText>(decoder_.peek()))
        decoder_.next_input();
    return input_ready();
}

// When a paste is the last thing decoded and is still coming, what the
// terminal has already sent of it joins it first.
void TerminalBackend::gather_paste() {
    auto growing = [this] {
        if (decoder_.input_count() != 1 || decoder_.waiting() != KeyDecoder::Wait::Paste)
            return false;
        const auto* p = std::get_if<PastedText>(&decoder_.peek());
        return p && p->text.size() < PastePiece;
    };
    while (growing() && input_waiting()) read_input();
}

// Keys typed while the terminal is too small to show the screen are
// dropped: they would act on a screen nobody can see. So are pastes.
void TerminalBackend::decoded() {
    if (screen_.too_small()) decoder_.clear_input();
}

bool TerminalBackend::input_waiting() const {
    pollfd p{0, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && p.revents;
}

void TerminalBackend::read_input() {
    uint8_t buf[4096];
    ssize_t n = read(0, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) terminal_signals::EndAsHangup(); // the terminal is gone
    decoder_.feed(buf, static_cast<std::size_t>(n));
    last_byte_ = Clock::now();
    decoded();
}

// Milliseconds left before what the decoder holds counts as complete, or -1
// when it holds nothing.
int TerminalBackend::pending_wait_ms() const {
    KeyDecoder::Wait wait = decoder_.waiting();
    if (wait == KeyDecoder::Wait::None) return -1;
    int limit = wait == KeyDecoder::Wait::Escape  ? EscapeWaitMs
                : wait == KeyDecoder::Wait::Paste ? PasteWaitMs
                                                  : SequenceWaitMs;
    int left = limit - MsSince(last_byte_);
    return left > 0 ? left : 0;
}

bool TerminalBackend::waitkey(const int* fds, int nfds, int timeout_ms) {
    return wait_input(fds, nfds, timeout_ms, true);
}

// keys_only: what is wanted is a key, and pasted text before one is dropped.
bool TerminalBackend::wait_input(const int* fds, int nfds, int timeout_ms, bool keys_only) {
    auto ready = [&] { return keys_only ? key_ready() : input_ready(); };
    Clock::time_point start = Clock::now();
    std::vector<pollfd> p(2);
    p[0] = {0, POLLIN, 0};
    p[1] = {terminal_signals::SignalFd(), POLLIN, 0};
    for (int i = 0; i < nfds; ++i) p.push_back(pollfd{fds[i], POLLIN, 0});
    for (;;) {
        if (ready()) return true;
        int wait = timeout_ms < 0 ? -1 : std::max(timeout_ms - MsSince(start), 0);
        int pending = pending_wait_ms();
        if (pending >= 0 && (wait < 0 || pending < wait)) wait = pending;
        for (pollfd& q : p) q.revents = 0;
        int r = poll(p.data(), p.size(), wait);
        if (r < 0 && errno != EINTR) return false;
        if (p[1].revents & POLLIN) take_signals();
        if (p[0].revents) {
            read_input();
            continue;
        }
        for (std::size_t i = 2; i < p.size(); ++i)
            if (p[i].revents) return false;
        if (pending >= 0 && pending_wait_ms() == 0) {
            decoder_.timeout();
            decoded();
            continue;
        }
        if (timeout_ms >= 0 && MsSince(start) >= timeout_ms) return false;
    }
}

} // namespace

// ---- Opening -------------------------------------------------------------------

bool StdioIsTerminal() { return isatty(0) && isatty(1); }

std::unique_ptr<Backend> OpenTerminalBackend() {
    terminal_signals::Install();
    TerminalCharacters characters = ChooseTerminalCharacters(); // for ncurses and the keys
    auto backend = std::make_unique<TerminalBackend>();
    if (!backend->open(characters.typed)) return nullptr;
    return backend;
}

} // namespace ternok
