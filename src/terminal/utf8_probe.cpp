#include "terminal/utf8_probe.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "system/write_all.h"

namespace ternok {

namespace {

using Clock = std::chrono::steady_clock;

// "Я": its second byte is printable in the 8-bit sets (not a C1 control a
// terminal might swallow), so a terminal that is not UTF-8 moves two columns.
constexpr char ProbeChar[] = "\xd0\xaf";

bool Digit(char c) { return c >= '0' && c <= '9'; }

void Send(int fd, const std::string& s) { WriteAll(fd, s.data(), s.size()); }

// Length of the report starting at bytes[i], 0 when none starts there. The
// column goes to `column`.
std::size_t ReportAt(const std::string& bytes, std::size_t i, int& column) {
    std::size_t n = bytes.size(), k = i;
    if (k + 1 >= n || bytes[k] != '\x1b' || bytes[k + 1] != '[') return 0;
    k += 2;
    std::size_t row_start = k;
    while (k < n && Digit(bytes[k])) ++k;
    if (k == row_start || k >= n || bytes[k] != ';') return 0;
    std::size_t col_start = ++k;
    int col = 0;
    while (k < n && Digit(bytes[k])) {
        if (col < 10000) col = col * 10 + (bytes[k] - '0');
        ++k;
    }
    if (k == col_start || k >= n || bytes[k] != 'R') return 0;
    column = col;
    return k + 1 - i;
}

int MsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads from `in` until a report has come or the deadline passes; -1 when
// none came.
int AwaitReport(int in, std::string& bytes, int wait_ms) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        pollfd p{in, POLLIN, 0};
        int r = poll(&p, 1, MsLeft(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return -1;
        char buf[256];
        ssize_t got = read(in, buf, sizeof buf);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return -1;
        bytes.append(buf, static_cast<std::size_t>(got));
        if (int column = TakePositionReport(bytes); column >= 0) return column;
    }
}

} // namespace

int TakePositionReport(std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        int column = -1;
        if (std::size_t len = ReportAt(bytes, i, column); len > 0) {
            bytes.erase(i, len);
            return column;
        }
    }
    return -1;
}

// The answer is read with echo and line editing off, as it comes without a
// line end; the modes go back before anything else takes the terminal.
ProbeResult ProbeUtf8(int in, int out, const ProbeStrings& strings, int wait_ms) {
    ProbeResult result;
    struct termios saved {};
    if (tcgetattr(in, &saved) != 0) return result;
    struct termios raw = saved;
    raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~(ICRNL | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(in, TCSANOW, &raw) != 0) return result;
    Send(out, strings.enter + "\r" + ProbeChar + strings.request);
    int column = AwaitReport(in, result.typed, wait_ms);
    Send(out, "\r  \r" + strings.leave);
    tcsetattr(in, TCSANOW, &saved);
    if (column >= 0) result.answer = column == 2 ? ProbeAnswer::Utf8 : ProbeAnswer::NotUtf8;
    return result;
}

} // namespace ternok
