// The screen on a real pseudo-terminal, in a process of its own (ncurses
// takes standard input and output), read back through a terminal emulator:
// changes that the terminal scrolls or moves along a row show what was
// asked, in no more bytes than the cheapest way takes, and drawing them
// touches no memory beyond the screen (the sanitizers watch).
#include "terminal/terminal_screen.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vterm.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ternok {
namespace {

// Rows that differ from each other, so that moving them spares drawing.
ScreenImage Numbered(int first) {
    ScreenImage image;
    for (int y = 0; y < ScreenHeight; ++y) {
        std::string text = "row " + std::to_string(first + y) + " ";
        for (int x = 0; x < ScreenWidth; ++x)
            image.cells[y][x].ch = static_cast<uint8_t>(text[x % text.size()]);
    }
    return image;
}

std::string RowOf(const ScreenImage& image, int y) {
    std::string row;
    for (const Cell& c : image.cells[y]) row += static_cast<char>(c.ch);
    return row;
}

// The rows a terminal shows after `bytes`.
std::string Shown(const std::string& bytes) {
    VTerm* vt = vterm_new(ScreenHeight, ScreenWidth);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt, bytes.data(), bytes.size());
    std::string rows;
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{y, x}, &cell);
            rows +=
                cell.chars[0] > 0 && cell.chars[0] < 128 ? static_cast<char>(cell.chars[0]) : ' ';
        }
        rows += '\n';
    }
    vterm_free(vt);
    return rows;
}

// What the child writes between the two screens: a window title, which the
// emulator takes and shows nowhere.
const std::string Between = "\x1b]2;next\x07";

// Shows `before`, then `after`, on an 80x25 terminal of `term`, and checks
// that the terminal shows `after`, and that the process that drew them
// ended well (otherwise the end of what it wrote holds a sanitizer's
// report). Returns the bytes of the second screen.
std::string Draw(const char* term, const ScreenImage& before, const ScreenImage& after,
                 const char* what) {
    winsize size{};
    size.ws_row = ScreenHeight;
    size.ws_col = ScreenWidth;
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        alarm(10);
        setenv("TERM", term, 1);
        TerminalScreen screen;
        if (!screen.open()) _exit(2);
        screen.show(before);
        (void)!write(1, Between.data(), Between.size());
        screen.show(after);
        _exit(0); // the terminal is thrown away with what it shows
    }
    EXPECT_GT(child, 0);
    if (child <= 0) return {};
    std::string written;
    char buf[4096];
    ssize_t n;
    for (pollfd p{master, POLLIN, 0};
         poll(&p, 1, 10000) > 0 && (n = read(master, buf, sizeof buf)) > 0;)
        written.append(buf, static_cast<std::size_t>(n));
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << what << ": status " << status << ", wrote at the end: "
        << written.substr(written.size() > 300 ? written.size() - 300 : 0);
    std::string wanted;
    for (int y = 0; y < ScreenHeight; ++y) wanted += RowOf(after, y) + '\n';
    EXPECT_EQ(Shown(written), wanted) << what;
    std::size_t at = written.find(Between);
    return at == std::string::npos ? std::string() : written.substr(at + Between.size());
}

// Rows of text that differ in their numbers only, between the sides of a
// frame, as the text area shows them.
ScreenImage Similar(int first) {
    ScreenImage image;
    for (int y = 0; y < ScreenHeight; ++y) {
        char text[ScreenWidth + 1];
        std::snprintf(text, sizeof text, "| row %02d abcdefghijklmnopqrstuvwxyz%*s|", first + y, 44,
                      "");
        for (int x = 0; x < ScreenWidth; ++x) image.cells[y][x].ch = static_cast<uint8_t>(text[x]);
    }
    return image;
}

ScreenImage Edited(ScreenImage image, void (*edit)(Cell*)) {
    edit(image.cells[10]);
    return image;
}

} // namespace

// The whole screen and its lower part moved up or down by one line: the
// terminal scrolls them, and the last line is among those moved.
TEST(TerminalScreen, ScrollsLinesDownToTheLastOne) {
    struct Case {
        const char* what;
        int before, after; // first row numbers
    } cases[] = {
        {"up", 0, 1},
        {"down", 1, 0},
    };
    for (const Case& c : cases) {
        Draw("xterm-256color", Numbered(c.before), Numbered(c.after), c.what);
        ScreenImage lower = Numbered(c.before), moved = Numbered(c.after);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < ScreenWidth; ++x) moved.cells[y][x] = lower.cells[y][x];
        Draw("xterm-256color", lower, moved, c.what);
    }
}

// Each way of drawing a change is priced in the bytes it sends: the cheaper
// of moving lines and drawing cells, and cells moved along a row by the
// terminal rather than drawn again. Each bound is below what the other way
// would send.
TEST(TerminalScreen, DrawsEachChangeTheCheapestWay) {
    auto column_changed = [] {
        ScreenImage image = Similar(0);
        for (auto& row : image.cells) row[40].ch = '#';
        return image;
    };
    auto deleted = [](Cell* row) {
        std::copy(row + 9, row + 79, row + 8);
        row[78].ch = ' ';
    };
    auto inserted = [](Cell* row) {
        std::copy_backward(row + 8, row + 78, row + 79);
        row[8].ch = 'X';
    };
    struct Case {
        const char* what;
        ScreenImage before, after;
        std::size_t most_bytes;
    } cases[] = {
        // Drawn, every cell would change: moved, one line comes in.
        {"rows that differ, moved up", Numbered(0), Numbered(1), ScreenWidth + 16},
        // Drawn, each row's number would need a move of its own.
        {"rows alike but for their numbers, moved up", Similar(0), Similar(1), 60},
        // Moved, every row would be drawn again.
        {"one column changed in every row", Similar(0), column_changed(), 4 * ScreenHeight},
        // Drawn, the 70 cells after it would be sent again.
        {"a cell deleted in the middle of a row", Similar(0), Edited(Similar(0), deleted), 20},
        {"a cell inserted in the middle of a row", Similar(0), Edited(Similar(0), inserted), 20},
    };
    for (const Case& c : cases)
        EXPECT_LE(Draw("xterm-256color", c.before, c.after, c.what).size(), c.most_bytes) << c.what;
}

} // namespace ternok
