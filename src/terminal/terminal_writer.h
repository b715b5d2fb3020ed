// The bytes that bring the terminal from what it shows to what it must show,
// built from its terminfo strings. ncurses ends every refresh by setting the
// attributes back to normal and sends a colour pair as two changes, which
// costs more than the change a key makes; so the screen is drawn here, and
// ncurses only sets the terminal up and gives it back.
//
// The writer remembers where the cursor is and which pen is in use, and
// sends only what changes them; what it cannot know (after a stop, a
// child's output, ncurses' own drawing) is forgotten and set afresh.
#pragma once

#include <string>

#include "terminal/terminal_row.h"
#include "terminal/terminal_style.h"

namespace ternok {

// The attributes and colours a cell is drawn with (curses colours; -1 where
// the terminal's own is in force, as after an attribute reset).
struct Pen {
    int fg = -1, bg = -1;
    bool bold = false, reverse = false;
    bool operator==(const Pen&) const = default;
};

class TerminalWriter {
  public:
    // Reads the strings of the terminal ncurses (or setupterm) has set up;
    // what is drawn goes to fd.
    void setup(int rows, int cols, ColourMode mode, int fd = 1);
    void resize(int rows, int cols);

    // Pen, cursor and character set become unknown.
    void forget();
    // The whole terminal blank in the pen of an empty cell.
    void clear_all();
    // drawing: a cell is drawn there next, so after the last column of the
    // row above no move is needed (the terminal wraps there by itself).
    void go_to(int row, int col, bool drawing = false);
    void put(const ShownCell& cell);
    // n copies of the cell from the cursor on, repeated by the terminal
    // where that is shorter. The run must leave the cursor short of the
    // last column.
    void put_run(const ShownCell& cell, int n);
    // Whether put_run repeats n copies of the cell in fewer bytes than n.
    bool repeats(const ShownCell& cell, int n) const;
    bool can_scroll() const;
    // A line that scrolls in is blank in the pen of an empty cell.
    bool erases_in_pen() const { return bce_ && mode_ != ColourMode::Mono; }
    // Lines top..bottom move by one line: up (the top one leaves) or down.
    // The line that comes in must be drawn again; col: where the cursor is
    // to stand on it.
    void scroll_lines(int top, int bottom, bool up, int col = 0);
    // The whole terminal scrolls again (before it is given back or ncurses
    // draws on it).
    void full_region();
    // What sets the scrolling region back to the whole terminal whatever
    // its size, where the terminal has such a string; empty otherwise.
    std::string region_reset() const;
    // 0 hidden, 1 normal, 2 very visible.
    void cursor_visibility(int visibility);

    // ---- Cells that move along their line ----
    // The terminal deletes and inserts characters: the cells right of the
    // cursor move left or right, and blanks come in.
    bool can_shift() const { return !dch_.empty() && !ich_.empty(); }
    bool can_erase_line() const { return !el_.empty(); }
    // At (row, col), where the cursor stays: n cells deleted, the rest of
    // the line moving left; n blanks inserted, the rest moving right (and
    // off the end); the line blanked from there to its end.
    void delete_chars(int row, int col, int n);
    void insert_chars(int row, int col, int n);
    void erase_to_end(int row, int col);
    // What a cell blanked by one of those (or by a scroll) shows, in the pen
    // now in use: the pen's background where the terminal erases in it; for
    // other terminals (and in reverse video) the pen it blanks in is not
    // known. False when it is not.
    bool erased_pen(Pen& pen) const;

    // The pen a cell of this attribute is drawn with.
    const Pen& PenFor(uint8_t attr) const { return pens_[attr]; }
    const Pen& pen() const { return now_.pen; }
    bool pen_known() const { return now_.pen_known; }
    bool at(int row, int col) const { return row == now_.row && col == now_.col; }
    // After a cell in the last column a carriage return finds the row's
    // start (the cursor waits to wrap, or stays).
    bool returns_after_last_column() const { return !auto_margin_ || eats_newline_; }
    // The cursor's row and column, -1 when unknown (or waiting to wrap).
    int row() const { return now_.row; }
    int column() const { return now_.col == Pending || now_.wrap_owed ? -1 : now_.col; }

    // ---- Trying ----
    // What is built up can be taken back: a way of drawing is priced in the
    // bytes it would send before one is chosen.
    struct Mark;
    Mark mark() const;
    std::size_t bytes_since(const Mark& mark) const;
    void rewind(const Mark& mark);

    // Sends what has been built up.
    void flush();

    void use_pen(const Pen& pen);

  private:
    void use_line_set(bool on);
    Pen MakePen(uint8_t attr) const;
    void reset_attributes();
    std::string colours(const Pen& pen) const;
    void put_char(char32_t ch);
    void put_line(LineGlyph line);
    char single_byte(const ShownCell& cell) const;
    std::string repeat(const ShownCell& cell, int n) const;
    void setup_line_edits();
    void lose_cursor();
    void edit_at(int row, int col);
    std::string move_along(int col) const;
    std::string move_over(int row) const;

    std::string out_; // bytes not yet sent
    int fd_ = 1;

    // The terminal's strings, empty where it has none.
    std::string sgr0_, bold_, rev_, smacs_, rmacs_, clear_, ind_, ri_, civis_, cnorm_, cvvis_;
    std::string cuf1_, cub1_, cuu1_, cud1_, cr_, dch1_, ich1_, el_;
    const char *cup_ = nullptr, *hpa_ = nullptr, *vpa_ = nullptr, *csr_ = nullptr; // parameterised
    const char *cuf_ = nullptr, *cub_ = nullptr, *cud_ = nullptr, *cuu_ = nullptr;
    const char *rep_ = nullptr, *dch_raw_ = nullptr, *ich_raw_ = nullptr;
    std::string dch_, ich_;             // non-empty where the terminal has them, in some form
    std::string setaf_[16], setab_[16]; // each colour as the terminal sets it
    char line_chars_[128] = {};         // the line-drawing set's character for each VT100 one
    bool bce_ = false;                  // erasing fills with the background in use
    bool auto_margin_ = false, eats_newline_ = false;
    bool has_csr_ = false;
    bool index_keeps_column_ = true; // not a line feed the driver turns into CR LF
    bool ansi_csr_ = false;          // "CSI top;bottom r", which "CSI r" resets
    ColourMode mode_ = ColourMode::Mono;
    Pen pens_[256]; // PenFor each attribute, for the colour mode
    int rows_ = 0, cols_ = 0;

    static constexpr int Pending = 1 << 16; // the column after the last, waiting to wrap
    // What the terminal is in now.
    struct State {
        Pen pen;
        bool pen_known = false;
        bool line_set = false, line_set_known = false;
        int row = -1, col = -1; // -1: unknown
        // The cursor waits to wrap after the last column of the row above;
        // row and col say where the next character lands.
        bool wrap_owed = false;
        // The scrolling region, kept between scrolls where it can be reset
        // without knowing the size; -1: unknown.
        int region_top = -1, region_bottom = -1;
    } now_;

  public:
    struct Mark {
        std::size_t size;
        State state;
    };
};

} // namespace ternok
