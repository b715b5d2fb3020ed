// Asking the terminal whether it takes UTF-8: the answer read from a
// cursor position report, keys typed meanwhile kept, the terminal's modes
// put back, and a terminal that never answers.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "terminal/utf8_probe.h"

using namespace ternok;

TEST(Utf8Probe, ThePositionReportIsTakenOutOfWhatCame) {
    struct {
        const char* name;
        std::string bytes;
        int column;
        std::string left;
    } cases[] = {
        {"alone", "\x1b[5;2R", 2, ""},
        {"amid keys", "ab\x1b[12;3Rcd", 3, "abcd"},
        {"after an arrow", "\x1b[A\x1b[1;2R", 2, "\x1b[A"},
        {"after an Esc", "\x1b\x1b[3;2R", 2, "\x1b"},
        {"not complete yet", "\x1b[1;", -1, "\x1b[1;"},
        {"no row", "\x1b[;2R", -1, "\x1b[;2R"},
        {"one number", "\x1b[2R", -1, "\x1b[2R"},
        {"another key", "\x1b[1;5A", -1, "\x1b[1;5A"},
    };
    for (auto& c : cases) {
        std::string bytes = c.bytes;
        EXPECT_EQ(TakePositionReport(bytes), c.column) << c.name;
        EXPECT_EQ(bytes, c.left) << c.name;
    }
}

namespace {

const ProbeStrings Strings{"<enter>", "<leave>", "\x1b[6n"};

// A terminal on the other side of a pseudo-terminal: once the request has
// come it sends the chunks of its answer, a moment apart, and it records
// everything the probe wrote.
class FakeTerminal {
  public:
    FakeTerminal() {
        EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        struct termios t {};
        tcgetattr(slave_, &t);
        modes_ = t;
    }
    ~FakeTerminal() {
        close(master_);
        close(slave_);
    }

    ProbeResult Probe(std::vector<std::string> answer, int wait_ms = 1000) {
        std::thread terminal([&] { Serve(answer); });
        ProbeResult r = ProbeUtf8(slave_, slave_, Strings, wait_ms);
        terminal.join();
        return r;
    }

    std::string written;
    struct termios modes_ {};
    int slave() const { return slave_; }

  private:
    // Reads what the probe writes until it has left again.
    void Serve(const std::vector<std::string>& answer) {
        bool answered = false;
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (written.find("<leave>") == std::string::npos &&
               std::chrono::steady_clock::now() < give_up) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 20) > 0) {
                char buf[256];
                ssize_t n = read(master_, buf, sizeof buf);
                if (n > 0) written.append(buf, static_cast<std::size_t>(n));
            }
            if (!answered && written.find(Strings.request) != std::string::npos) {
                answered = true;
                for (const std::string& chunk : answer) {
                    EXPECT_EQ(write(master_, chunk.data(), chunk.size()),
                              static_cast<ssize_t>(chunk.size()));
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
        }
    }

    int master_ = -1, slave_ = -1;
};

} // namespace

TEST(Utf8Probe, TheColumnAfterTheCharacterTellsTheAnswer) {
    struct {
        const char* name;
        std::vector<std::string> answer;
        ProbeAnswer expected;
        std::string typed;
    } cases[] = {
        {"one column: UTF-8", {"\x1b[7;2R"}, ProbeAnswer::Utf8, ""},
        {"two columns: bytes", {"\x1b[7;3R"}, ProbeAnswer::NotUtf8, ""},
        {"no column", {"\x1b[7;1R"}, ProbeAnswer::NotUtf8, ""},
        {"split", {"\x1b[", "7;", "2", "R"}, ProbeAnswer::Utf8, ""},
        {"keys around it", {"ab", "\x1b[7;2Rcd", "\x1b[A"}, ProbeAnswer::Utf8, "abcd"},
        {"a key sequence before it", {"\x1b[B\x1b[7;3R"}, ProbeAnswer::NotUtf8, "\x1b[B"},
        {"keys but no answer", {"x\r"}, ProbeAnswer::NoAnswer, "x\r"},
    };
    for (auto& c : cases) {
        FakeTerminal t;
        int wait = c.expected == ProbeAnswer::NoAnswer ? 150 : 1000;
        ProbeResult r = t.Probe(c.answer, wait);
        EXPECT_EQ(r.answer, c.expected) << c.name;
        EXPECT_EQ(r.typed, c.typed) << c.name;
    }
}

// The character goes to the start of a line on the terminal's own screen
// and is blanked before leaving it; the modes are those found.
TEST(Utf8Probe, WritesTheCharacterAndPutsTheTerminalBack) {
    FakeTerminal t;
    ProbeResult r = t.Probe({"\x1b[1;2R"});
    EXPECT_EQ(r.answer, ProbeAnswer::Utf8);
    EXPECT_EQ(t.written, "<enter>\r\xd0\xaf\x1b[6n\r  \r<leave>");
    struct termios after {};
    ASSERT_EQ(tcgetattr(t.slave(), &after), 0);
    EXPECT_EQ(after.c_lflag, t.modes_.c_lflag);
    EXPECT_EQ(after.c_iflag, t.modes_.c_iflag);
}

TEST(Utf8Probe, NoTerminalNoQuestion) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    ProbeResult r = ProbeUtf8(p[0], p[1], Strings, 1000);
    EXPECT_EQ(r.answer, ProbeAnswer::NoAnswer);
    char c;
    fcntl(p[0], F_SETFL, O_NONBLOCK);
    EXPECT_EQ(read(p[0], &c, 1), -1); // nothing was written
    close(p[0]);
    close(p[1]);
}
