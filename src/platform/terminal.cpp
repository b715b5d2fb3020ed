// The terminal backend: the screen through TerminalScreen, the keys read
// straight from standard input and decoded here, so that a sequence is
// always taken whole and the key wait can watch other descriptors too.
#include "platform/terminal.h"

#include <clocale>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/keydecoder.h"
#include "platform/terminal_screen.h"
#include "platform/terminal_signals.h"

namespace ternok {

namespace {

using Clock = std::chrono::steady_clock;

// How long to wait for the rest of a key: after a lone Esc (Esc itself or
// Alt), and inside a sequence or a character that has begun.
constexpr int EscapeWaitMs = 25;
constexpr int SequenceWaitMs = 100;

int MsSince(Clock::time_point t) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

class TerminalBackend : public Backend {
  public:
    bool open();
    ~TerminalBackend() override;

    void present(const ScreenImage& image) override;
    int readkey() override;
    bool waitkey(const int* fds, int nfds, int timeout_ms) override;
    [[noreturn]] void terminate(int status) override;
    void invalidate() override { screen_.invalidate(); }

  private:
    bool key_ready() const { return pending_scan_ >= 0 || decoder_.has_key(); }
    int pending_wait_ms() const;
    void read_input();
    void decoded();

    TerminalScreen screen_;
    KeyDecoder decoder_;
    int pending_scan_ = -1; // the second code of an extended key, not yet read
    Clock::time_point last_byte_;
};

bool TerminalBackend::open() {
    if (!screen_.open()) return false;
    std::string restore = screen_.restore_bytes();
    terminal_signals::SetRestoreBytes(restore.data(), restore.size());
    decoder_ = KeyDecoder(screen_.utf8());
    return true;
}

TerminalBackend::~TerminalBackend() {
    screen_.close();
    terminal_signals::SetRestoreBytes("", 0); // nothing left to undo
    terminal_signals::RestoreModes();
}

void TerminalBackend::terminate(int status) {
    terminal_signals::BlockEndingSignals();
    screen_.close();
    terminal_signals::RestoreModes();
    std::exit(status);
}

// A resize is also taken here, for screens drawn while no key is awaited.
void TerminalBackend::present(const ScreenImage& image) {
    if (terminal_signals::TakeResize()) screen_.resized();
    screen_.show(image);
}

// ---- Keys ----------------------------------------------------------------------

int TerminalBackend::readkey() {
    while (!key_ready()) waitkey(nullptr, 0, -1);
    if (pending_scan_ >= 0) {
        int scan = pending_scan_;
        pending_scan_ = -1;
        return scan;
    }
    Key k = decoder_.next_key();
    if (!k.extended) return k.code;
    pending_scan_ = k.code;
    return 0;
}

// Keys typed while the terminal is too small to show the screen are
// dropped: they would act on a screen nobody can see.
void TerminalBackend::decoded() {
    if (screen_.too_small()) decoder_.clear_keys();
}

void TerminalBackend::read_input() {
    uint8_t buf[256];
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
    int limit = wait == KeyDecoder::Wait::Escape ? EscapeWaitMs : SequenceWaitMs;
    int left = limit - MsSince(last_byte_);
    return left > 0 ? left : 0;
}

bool TerminalBackend::waitkey(const int* fds, int nfds, int timeout_ms) {
    Clock::time_point start = Clock::now();
    std::vector<pollfd> p(2);
    p[0] = {0, POLLIN, 0};
    p[1] = {terminal_signals::ResizeFd(), POLLIN, 0};
    for (int i = 0; i < nfds; ++i) p.push_back(pollfd{fds[i], POLLIN, 0});
    for (;;) {
        if (key_ready()) return true;
        int wait = timeout_ms < 0 ? -1 : std::max(timeout_ms - MsSince(start), 0);
        int pending = pending_wait_ms();
        if (pending >= 0 && (wait < 0 || pending < wait)) wait = pending;
        for (pollfd& q : p) q.revents = 0;
        int r = poll(p.data(), p.size(), wait);
        if (r < 0 && errno != EINTR) return false;
        if (p[1].revents & POLLIN && terminal_signals::TakeResize()) screen_.resized();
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
    std::setlocale(LC_CTYPE, ""); // the terminal's character set, for ncurses and the keys
    terminal_signals::Install();
    auto backend = std::make_unique<TerminalBackend>();
    if (!backend->open()) {
        const char* term = std::getenv("TERM");
        std::fprintf(stderr, "ternok: cannot run full-screen on terminal type '%s'\n",
                     term ? term : "");
        std::exit(1);
    }
    return backend;
}

} // namespace ternok
