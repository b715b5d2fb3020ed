// The 80x25 virtual screen on the real terminal, drawn by the terminal
// writer from the terminal's terminfo strings: centred in a larger
// terminal, replaced by a short request to enlarge it in a smaller one (the
// one thing ncurses draws), and redrawn only where it changed.
#pragma once

#include <cstdint>
#include <string>

#include "shared/screen_image.h"
#include "terminal/terminal_row.h"
#include "terminal/terminal_style.h"
#include "terminal/terminal_writer.h"

namespace ternok {

// The orders n things can be put in.
constexpr int Orders(int n) { return n <= 1 ? 1 : n * Orders(n - 1); }

class TerminalScreen {
  public:
    // Starts ncurses on standard input and output. False when it cannot
    // (an unknown terminal type); nothing has been drawn then.
    bool open();
    // Leaves the full screen; the terminal shows what it showed before.
    void close();

    bool utf8() const { return utf8_; }
    bool too_small() const { return too_small_; }

    void show(const ScreenImage& image);
    // Takes the terminal's new size and draws everything again.
    void resized();
    // The terminal may show anything now: the next show clears it and draws
    // every cell.
    void invalidate();
    // The terminal was given back behind ncurses (the restore bytes and the
    // modes of the start, for a stop): takes it again as open() did and
    // draws everything.
    void resume();

    // The bytes that undo the full-screen state, for a signal handler.
    std::string restore_bytes() const;

  private:
    void setup_colours();
    void take_size();
    using Rows = ShownCell[ScreenHeight][ScreenWidth];
    void draw_all();
    // A blank shows only its background: two blanks on the same one look
    // alike whatever their foreground.
    bool looks_same(const ShownCell& a, const ShownCell& b) const {
        if (a == b) return true;
        return a.ch == ' ' && b.ch == ' ' && a.line == LineGlyph::None &&
               b.line == LineGlyph::None && blank_look_[a.attr] == blank_look_[b.attr];
    }
    int differences(const ShownCell* a, const ShownCell* b) const;
    struct Move {
        int spared, a, c; // cells spared by moving lines a..c
        bool up;
    };
    static constexpr Move NoMove{0, -1, -1, true};
    struct Moves {
        Move up, down;
        int stay; // what drawing the changed rows in place costs, as `spared` counts
    };
    Moves plan_scroll(const Rows& next, const bool (&changed)[ScreenHeight]) const;
    void best_move(const Rows& next, int first, int last, Moves& best) const;
    // A frame of no more changed rows than this is tried in every order of them.
    static constexpr int FewRows = 4;
    static constexpr int MaxWays = Orders(FewRows) + 2; // and a move up or down
    struct Way {
        const Move* move;
        int first[FewRows]; // the rows drawn first, in this order; the rest follow top down
        int firsts;
    };
    int plan_ways(const Rows& next, const bool (&changed)[ScreenHeight], const Moves& moves,
                  Way (&ways)[MaxWays]) const;
    void draw_frame(const Rows& next, const bool (&changed)[ScreenHeight], const Way& way);
    void take_back(const TerminalWriter::Mark& start);
    void scroll_lines(const Move& move, int col);
    const ShownCell* incoming_line() const;
    bool first_cell_last(const ShownCell (&row)[ScreenWidth], const ShownCell* shown) const;
    int first_to_draw(const ShownCell (&row)[ScreenWidth], const ShownCell* shown) const;
    void draw_changes(int y, const ShownCell (&row)[ScreenWidth]);
    struct Shift {
        int n = 0;            // cells moved left (negative: right); 0: none
        int from = 0, to = 0; // the first and the last change
    };
    bool edits_lines() const;
    Shift find_shift(int y, const ShownCell (&row)[ScreenWidth]) const;
    void shift_cells(int y, int from, int to, int n);
    int blank_end(int y, const ShownCell (&row)[ScreenWidth]) const;
    void erase_row_end(int y, int x, const ShownCell& blank);
    ShownCell erased_cell() const;
    void draw_cells(int y, const ShownCell (&row)[ScreenWidth]);
    int run_length(int y, const ShownCell (&row)[ScreenWidth], int x) const;
    void draw_changes_from(int y, const ShownCell (&row)[ScreenWidth], int from);
    bool bridgeable(int y, const ShownCell (&row)[ScreenWidth], int from, int to) const;
    void place_cursor();
    void show_size_request();

    bool open_ = false;
    bool utf8_ = false;
    ColourMode mode_ = ColourMode::Mono;
    GlyphTable glyphs_; // how each code is drawn in the terminal's character set

    int rows_ = 0, cols_ = 0; // the terminal's size
    int top_ = 0, left_ = 0;  // where the virtual screen starts on it
    bool too_small_ = false;

    ScreenImage shown_; // what the terminal shows, or would if it were large enough
    Rows out_;          // what the terminal shows: shown_ laid out for it
    Rows before_;       // out_ before the frame being priced
    TerminalWriter writer_;
    // Blanks of two attributes look alike where these are equal: only the
    // background shows.
    uint8_t blank_look_[256] = {};
    // An attribute of each curses background (index: the colour + 1) without
    // reverse video: what a cell the terminal erased in that background is
    // taken to be; -1 for none.
    int attr_on_background_[17] = {};
    bool have_image_ = false;
    int cursor_visibility_ = -1; // as last set with curs_set
};

} // namespace ternok
