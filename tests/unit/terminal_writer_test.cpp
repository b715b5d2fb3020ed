// The terminal writer against a terminal emulator: whatever it was asked
// to draw, with its pens, moves and scrolls, is what a terminal of each
// kind shows, however the moves, pens and scrolling regions followed each
// other.
#include "terminal/terminal_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <vterm.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <random>
#include <string>

#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace ternok {
namespace {

constexpr int Rows = 25, Cols = 80;

// What the test asked for in each cell; 0 where nothing is known yet.
struct Wanted {
    char32_t ch = 0;
    uint8_t attr = 0;
};

// The characters the line-drawing set shows for the glyphs used here.
char32_t LineShown(LineGlyph g) {
    switch (g) {
    case LineGlyph::HLine: return U'─';
    case LineGlyph::VLine: return U'│';
    case LineGlyph::ULCorner: return U'┌';
    case LineGlyph::LRCorner: return U'┘';
    default: return U'?';
    }
}

class Emulator {
  public:
    Emulator() : vt_(vterm_new(Rows, Cols)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(vt_); }
    void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
    VTermScreenCell cell(int row, int col) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
        return c;
    }

  private:
    VTerm* vt_;
    VTermScreen* screen_;
};

struct Kind {
    const char* term;
    ColourMode mode;
};

class TerminalWriterTest : public ::testing::TestWithParam<Kind> {
  protected:
    void SetUp() override {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        int null = open("/dev/null", O_WRONLY);
        int error = 0;
        ASSERT_EQ(setupterm(GetParam().term, null, &error), OK) << GetParam().term;
        close(null);
        ASSERT_EQ(pipe(pipe_), 0);
        fcntl(pipe_[0], F_SETFL, O_NONBLOCK);
        writer_.setup(Rows, Cols, GetParam().mode, pipe_[1]);
        // What ncurses sends as it starts: the line-drawing set made ready.
        const char* enacs = tigetstr("enacs");
        if (enacs != nullptr && enacs != reinterpret_cast<const char*>(-1)) emulator_.feed(enacs);
    }
    void TearDown() override {
        close(pipe_[0]);
        close(pipe_[1]);
        del_curterm(cur_term);
    }

    // Sends what the writer built up to the emulator.
    void show() {
        writer_.flush();
        char buf[4096];
        for (ssize_t n; (n = read(pipe_[0], buf, sizeof buf)) > 0;)
            emulator_.feed({buf, size_t(n)});
    }

    void put(int row, int col, const ShownCell& cell) {
        writer_.put(cell);
        mark_put(row, col, cell);
    }
    void mark_put(int row, int col, const ShownCell& cell) {
        wanted_[row][col] = {cell.line == LineGlyph::None ? cell.ch : LineShown(cell.line),
                             cell.attr};
    }

    void expect_shown(const std::string& when) {
        show();
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c) expect_cell(r, c, when);
    }

    void expect_cell(int r, int c, const std::string& when) {
        const Wanted& w = wanted_[r][c];
        if (w.ch == 0) return;
        VTermScreenCell cell = emulator_.cell(r, c);
        char32_t shown = cell.chars[0] == 0 ? U' ' : cell.chars[0];
        Pen pen = writer_.PenFor(w.attr);
        std::string where = when + ", row " + std::to_string(r) + " column " + std::to_string(c);
        ASSERT_EQ(shown, w.ch) << where;
        ASSERT_EQ(bool(cell.attrs.reverse), pen.reverse) << where;
        if (w.ch != U' ') {
            ASSERT_EQ(bool(cell.attrs.bold), pen.bold) << where;
        }
        if (GetParam().mode == ColourMode::Mono) return;
        ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.bg)) << where;
        ASSERT_EQ(cell.bg.indexed.idx, pen.bg) << where;
        if (w.ch != U' ') {
            ASSERT_EQ(cell.fg.indexed.idx, pen.fg) << where;
        }
    }

    TerminalWriter writer_;
    Emulator emulator_;
    int pipe_[2] = {-1, -1};
    Wanted wanted_[Rows][Cols];
};

// ---- A clean start -----------------------------------------------------------

TEST_P(TerminalWriterTest, ClearsToBlanksOnBlackAndDrawsWhereAsked) {
    writer_.clear_all();
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) wanted_[r][c] = {U' ', 0x00};
    writer_.go_to(3, 10);
    put(3, 10, {U'A', LineGlyph::None, 0x1E});
    put(3, 11, {U'ж', LineGlyph::None, 0x1E});
    put(3, 12, {U' ', LineGlyph::HLine, 0x0F});
    put(3, 13, {U'b', LineGlyph::None, 0x70});
    expect_shown("after a clear");
}

// ---- Any order of moves, pens and scrolls ------------------------------------

constexpr ShownCell Samples[] = {
    {U'a', LineGlyph::None, 0x07},     {U'Z', LineGlyph::None, 0x1E},
    {U' ', LineGlyph::None, 0x70},     {U'щ', LineGlyph::None, 0x0F},
    {U'5', LineGlyph::None, 0x08},     {U' ', LineGlyph::None, 0x00},
    {U' ', LineGlyph::HLine, 0x07},    {U' ', LineGlyph::VLine, 0x3B},
    {U' ', LineGlyph::ULCorner, 0x78}, {U' ', LineGlyph::LRCorner, 0x0F},
    {U'#', LineGlyph::None, 0x4F},     {U'q', LineGlyph::None, 0x17},
};

TEST_P(TerminalWriterTest, RandomDrawingShowsWhatWasAsked) {
    std::mt19937 random(866);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto sample = [&] { return Samples[pick(sizeof Samples / sizeof Samples[0])]; };
    writer_.clear_all();
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) wanted_[r][c] = {U' ', 0x00};
    int end_row = 0, end_col = 0; // where the last run ended
    // What the terminal erased or moved off is no longer asked for.
    auto forget_cells = [this](int row, int from, int to) {
        for (int c = from; c < to; ++c) wanted_[row][c] = Wanted{};
    };
    for (int step = 0; step < 4000; ++step) {
        int op = pick(14);
        if (op < 7) { // a run of cells somewhere
            // Often from where the last run ended: below or above it, at the
            // start of its row, or of the next one after a run to the last
            // column (where the terminal wraps by itself).
            int row = pick(4) == 0 ? end_row : pick(Rows);
            int col = pick(3) == 0 ? end_col : pick(4) == 0 ? 0 : pick(Cols);
            if (end_col == 0 && end_row + 1 < Rows && pick(2) == 0) row = end_row + 1, col = 0;
            writer_.go_to(row, col, true);
            int n = 1 + pick(6);
            end_row = row;
            if (pick(3) == 0) { // repeated, leaving the cursor short of the last column
                n = std::min(1 + pick(30), Cols - 2 - col);
                if (n <= 0) continue;
                ShownCell cell = sample();
                writer_.put_run(cell, n);
                for (int i = 0; i < n; ++i) mark_put(row, col + i, cell);
                end_col = col + n;
                continue;
            }
            for (; n > 0 && col < Cols; --n, ++col) put(row, col, sample());
            end_col = col < Cols ? col : 0;
        } else if (op < 9 && writer_.can_scroll()) { // lines moved, the one that came in drawn
            int top = pick(Rows - 2), bottom = top + 2 + pick(Rows - top - 2);
            bool up = pick(2) == 0;
            writer_.scroll_lines(top, bottom, up);
            if (up)
                for (int r = top; r < bottom; ++r)
                    std::copy(wanted_[r + 1], wanted_[r + 1] + Cols, wanted_[r]);
            else
                for (int r = bottom; r > top; --r)
                    std::copy(wanted_[r - 1], wanted_[r - 1] + Cols, wanted_[r]);
            int in = up ? bottom : top;
            writer_.go_to(in, 0);
            for (int c = 0; c < Cols; ++c) put(in, c, sample());
        } else if (op < 11 && writer_.can_shift()) { // cells deleted or inserted
            int row = pick(Rows), col = pick(Cols), n = 1 + pick(8);
            n = std::min(n, Cols - col);
            Wanted* line = wanted_[row];
            if (pick(2) == 0) {
                writer_.delete_chars(row, col, n);
                std::copy(line + col + n, line + Cols, line + col);
                forget_cells(row, Cols - n, Cols);
            } else {
                writer_.insert_chars(row, col, n);
                std::copy_backward(line + col, line + Cols - n, line + Cols);
                forget_cells(row, col, col + n);
            }
        } else if (op < 12 && writer_.can_erase_line()) {
            int row = pick(Rows), col = pick(Cols);
            writer_.erase_to_end(row, col);
            forget_cells(row, col, Cols);
        } else if (op < 13) { // drawn, then taken back before it is sent
            TerminalWriter::Mark mark = writer_.mark();
            writer_.go_to(pick(Rows), pick(Cols - 1));
            writer_.put(sample());
            if (writer_.can_shift()) writer_.delete_chars(pick(Rows), 0, 1);
            writer_.rewind(mark);
        } else {
            writer_.forget();
        }
        if (step % 50 == 0) {
            expect_shown("step " + std::to_string(step));
            if (HasFatalFailure()) return;
        }
    }
    writer_.full_region();
    expect_shown("at the end");
}

// A VT100 stops a step down at the bottom margin of the scrolling region
// when it starts above it, and a step up at the top margin when it starts
// below it (the emulator above does not), so a move that leaves the region
// that way is told where to go.
TEST(TerminalWriterMoves, LeaveTheScrollingRegionByAbsoluteMoves) {
    int null = open("/dev/null", O_WRONLY), error = 0;
    ASSERT_EQ(setupterm("xterm-256color", null, &error), OK);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    TerminalWriter writer;
    writer.setup(Rows, Cols, ColourMode::Sixteen, out[1]);
    auto move_bytes = [&](int from_row, int to_row) {
        writer.go_to(from_row, 7);
        writer.flush();
        char buf[256];
        (void)!read(out[0], buf, sizeof buf);
        writer.go_to(to_row, 7);
        writer.flush();
        ssize_t n = read(out[0], buf, sizeof buf);
        return std::string(buf, n > 0 ? size_t(n) : 0);
    };
    writer.scroll_lines(5, 20, true);
    EXPECT_EQ(move_bytes(12, 10), "\x1b[2A");  // inside: a step will do
    EXPECT_EQ(move_bytes(15, 22), "\x1b[23d"); // out below it
    EXPECT_EQ(move_bytes(23, 21), "\x1b[2A");  // below it, staying there
    EXPECT_EQ(move_bytes(3, 10), "\x1b[7B");   // from above it into it
    writer.scroll_lines(12, 20, true);
    EXPECT_EQ(move_bytes(16, 10), "\x1b[11d"); // out above it
    EXPECT_EQ(move_bytes(9, 11), "\x1b[2B");   // above it, staying there
    writer.full_region();
    EXPECT_EQ(move_bytes(15, 22), "\x1b[7B"); // the region is the whole terminal again
    close(out[0]);
    close(out[1]);
    close(null);
    del_curterm(cur_term);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalWriterTest,
                         ::testing::Values(Kind{"xterm-256color", ColourMode::Sixteen},
                                           Kind{"xterm", ColourMode::Eight},
                                           Kind{"screen", ColourMode::Eight},
                                           Kind{"vt100", ColourMode::Mono},
                                           Kind{"linux", ColourMode::Eight}),
                         [](const auto& info) {
                             std::string name = info.param.term;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

} // namespace
} // namespace ternok
