#include "terminal/terminal_writer.h"

#include <termios.h>

#include <climits>
#include <cstring>
#include <cwchar>

#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include "system/write_all.h"
#include "terminal/terminfo.h"

namespace ternok {

namespace {

// ---- Terminfo strings --------------------------------------------------------

std::string Cap(const char* name) { return Unpadded(RawCapability(name)); }

// The plain form of most terminals' parameterised strings, "ESC [ a ; b X"
// (with %i counting from 1), written here: every frame's moves would
// otherwise go through the terminfo interpreter. False for another form.
bool PlainForm(const char* s, int a, int b, int params, std::string& out) {
    auto take = [&s](const char* what) {
        std::size_t n = std::strlen(what);
        if (std::strncmp(s, what, n) != 0) return false;
        s += n;
        return true;
    };
    if (!take("\x1b[")) return false;
    int from_one = take("%i") ? 1 : 0;
    if (!take("%p1%d")) return false;
    std::string between;
    if (params == 2) {
        while (*s && *s != '%') between += *s++;
        if (!take("%p2%d")) return false;
    }
    if (std::strpbrk(s, "%$") != nullptr || *s == '\0') return false;
    out = "\x1b[" + std::to_string(a + from_one);
    if (params == 2) out += between + std::to_string(b + from_one);
    out += s;
    return true;
}

// s: a parameterised string of the terminal's, or null.
std::string Param(const char* s, int a) {
    std::string out;
    if (!s || PlainForm(s, a, 0, 1, out)) return out;
    return Unpadded(tiparm(s, a));
}

std::string Param(const char* s, int a, int b) {
    std::string out;
    if (!s || PlainForm(s, a, b, 2, out)) return out;
    return Unpadded(tiparm(s, a, b));
}

// A parameterised move, or nothing when the terminal has none.
std::string Steps(const char* s, int n) { return n > 0 ? Param(s, n) : std::string(); }

// ---- The line-drawing set ------------------------------------------------------

// The VT100 character of each glyph, and what stands in for it where the
// terminal has no such set (the ones curses uses).
struct LineCode {
    char vt100, plain;
};

LineCode CodeOf(LineGlyph g) {
    switch (g) {
    case LineGlyph::None: break;
    case LineGlyph::HLine: return {'q', '-'};
    case LineGlyph::VLine: return {'x', '|'};
    case LineGlyph::ULCorner: return {'l', '+'};
    case LineGlyph::URCorner: return {'k', '+'};
    case LineGlyph::LLCorner: return {'m', '+'};
    case LineGlyph::LRCorner: return {'j', '+'};
    case LineGlyph::LTee: return {'t', '+'};
    case LineGlyph::RTee: return {'u', '+'};
    case LineGlyph::BTee: return {'v', '+'};
    case LineGlyph::TTee: return {'w', '+'};
    case LineGlyph::Plus: return {'n', '+'};
    case LineGlyph::Block: return {'0', '#'};
    case LineGlyph::Board: return {'a', ':'};
    }
    return {' ', ' '};
}

// "CSI a m" and "CSI b m" as one "CSI a;b m".
bool IsPlainSgr(const std::string& s) {
    return s.size() > 3 && s[0] == '\x1b' && s[1] == '[' && s.back() == 'm' &&
           s.find('\x1b', 1) == std::string::npos;
}

} // namespace

// ---- Setting up ----------------------------------------------------------------

void TerminalWriter::setup(int rows, int cols, ColourMode mode, int fd) {
    mode_ = mode;
    fd_ = fd;
    sgr0_ = Cap("sgr0");
    bold_ = Cap("bold");
    rev_ = Cap("rev");
    clear_ = Cap("clear");
    ind_ = Cap("ind");
    ri_ = Cap("ri");
    civis_ = Cap("civis");
    cnorm_ = Cap("cnorm");
    cvvis_ = Cap("cvvis");
    cuf1_ = Cap("cuf1");
    cr_ = Cap("cr");
    cup_ = RawCapability("cup");
    hpa_ = RawCapability("hpa");
    vpa_ = RawCapability("vpa");
    cuf_ = RawCapability("cuf");
    cub_ = RawCapability("cub");
    cud_ = RawCapability("cud");
    cuu_ = RawCapability("cuu");
    csr_ = RawCapability("csr");
    for (int c = 0; c < 16; ++c) {
        setaf_[c] = Param(RawCapability("setaf"), c);
        setab_[c] = Param(RawCapability("setab"), c);
    }
    cub1_ = Cap("cub1");
    cuu1_ = Cap("cuu1");
    has_csr_ = csr_ != nullptr;
    struct termios modes {};
    bool adds_return =
        tcgetattr(fd, &modes) == 0 && (modes.c_oflag & OPOST) && (modes.c_oflag & ONLCR);
    index_keeps_column_ = !(ind_ == "\n" && adds_return);
    // A line feed the driver follows with a return is no step down.
    cud1_ = Cap("cud1");
    if (cud1_ == "\n" && adds_return) cud1_.clear();
    setup_line_edits();
    ansi_csr_ = has_csr_ && std::string(csr_) == "\x1b[%i%p1%d;%p2%dr";
    bce_ = tigetflag("bce") > 0;
    auto_margin_ = tigetflag("am") > 0;
    eats_newline_ = tigetflag("xenl") > 0;
    std::string acsc = Cap("acsc");
    if (RawCapability("smacs") && RawCapability("rmacs")) {
        smacs_ = Cap("smacs");
        rmacs_ = Cap("rmacs");
        for (size_t i = 0; i + 1 < acsc.size(); i += 2)
            if (static_cast<unsigned char>(acsc[i]) < 128)
                line_chars_[static_cast<int>(acsc[i])] = acsc[i + 1];
    }
    for (int attr = 0; attr < 256; ++attr) pens_[attr] = MakePen(static_cast<uint8_t>(attr));
    resize(rows, cols);
    forget();
}

void TerminalWriter::resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    lose_cursor();
    now_.region_top = now_.region_bottom = -1;
}

void TerminalWriter::forget() { now_ = State{}; }

void TerminalWriter::lose_cursor() {
    now_.row = now_.col = -1;
    now_.wrap_owed = false;
}

// ---- Pens ----------------------------------------------------------------------

Pen TerminalWriter::MakePen(uint8_t attr) const {
    CellStyle style = StyleFor(attr, mode_);
    Pen pen;
    pen.bold = style.bold;
    pen.reverse = style.reverse;
    if (mode_ != ColourMode::Mono) {
        PairColours c = ColoursOfPair(style.pair, mode_);
        pen.fg = c.fg;
        pen.bg = c.bg;
    }
    return pen;
}

void TerminalWriter::reset_attributes() {
    out_ += sgr0_;
    now_.pen = Pen{};
    now_.pen_known = true;
    // A reset that also leaves the line-drawing set (as "ESC ( B" does).
    if (!rmacs_.empty() && sgr0_.find(rmacs_) != std::string::npos) {
        now_.line_set = false;
        now_.line_set_known = true;
    }
}

std::string TerminalWriter::colours(const Pen& pen) const {
    std::string fg = pen.fg != now_.pen.fg ? setaf_[pen.fg & 15] : std::string();
    std::string bg = pen.bg != now_.pen.bg ? setab_[pen.bg & 15] : std::string();
    if (IsPlainSgr(fg) && IsPlainSgr(bg)) {
        fg.back() = ';';
        return fg + bg.substr(2);
    }
    return fg + bg;
}

void TerminalWriter::use_pen(const Pen& pen) {
    if (now_.pen_known && pen == now_.pen) return;
    if (!now_.pen_known || (now_.pen.bold && !pen.bold) || (now_.pen.reverse && !pen.reverse)) {
        if (now_.line_set || !now_.line_set_known) use_line_set(false);
        reset_attributes();
    }
    if (pen.bold && !now_.pen.bold) out_ += bold_;
    if (pen.reverse && !now_.pen.reverse) out_ += rev_;
    if (mode_ != ColourMode::Mono) out_ += colours(pen);
    now_.pen = pen;
}

void TerminalWriter::use_line_set(bool on) {
    if (now_.line_set_known && now_.line_set == on) return;
    out_ += on ? smacs_ : rmacs_;
    now_.line_set = on;
    now_.line_set_known = true;
}

// ---- The cursor ----------------------------------------------------------------

// The shortest way along the row the cursor is on to col, or empty.
std::string TerminalWriter::move_along(int col) const {
    std::string best;
    auto consider = [&best](std::string s) {
        if (!s.empty() && (best.empty() || s.size() < best.size())) best = std::move(s);
    };
    if (now_.col == Pending) {
        // Waiting to wrap, the cursor counts as in the last column for some
        // terminals and beyond it for others: only absolute moves are sure.
        if (col == 0) consider(cr_);
        consider(Param(hpa_, col));
        return best;
    }
    if (col == 0) consider(cr_);
    consider(Param(hpa_, col));
    int from = now_.col;
    if (col > from) {
        consider(Steps(cuf_, col - from));
        if (!cuf1_.empty() && col - from <= 4) {
            std::string on;
            for (int i = from; i < col; ++i) on += cuf1_;
            consider(on);
        }
    } else if (col < from) {
        consider(Steps(cub_, from - col));
        if (!cub1_.empty() && from - col <= 4) {
            std::string back;
            for (int i = col; i < from; ++i) back += cub1_;
            consider(back);
        }
    }
    return best;
}

// The shortest way up or down the column the cursor is in to row, or
// empty. A step down from a line above the scrolling region's bottom
// margin stops there, and one up from below its top margin stops there (as
// a VT100 has it); a line feed on the bottom margin scrolls the region.
std::string TerminalWriter::move_over(int row) const {
    std::string best = Param(vpa_, row);
    auto consider = [&best](std::string s) {
        if (!s.empty() && (best.empty() || s.size() < best.size())) best = std::move(s);
    };
    int top = now_.region_top, bottom = now_.region_bottom, from = now_.row;
    if (top < 0) return best; // where the margins are is not known
    if (row > from && (from > bottom || row <= bottom)) {
        consider(Steps(cud_, row - from));
        if (row == from + 1 && from != bottom) consider(cud1_);
    }
    if (row < from && (from < top || row >= top)) {
        consider(Steps(cuu_, from - row));
        if (row == from - 1) consider(cuu1_);
    }
    return best;
}

// The shortest of the moves the terminal has: absolute, along the row, up
// or down the column, or one of each. After the last column of a row, a
// cell drawn at the start of the next one needs no move: the terminal wraps
// there itself (not on the last line of a scrolling region, which wrapping
// would scroll). Until that cell is drawn the cursor is still where it
// waits, so anything else moves it first.
void TerminalWriter::go_to(int row, int col, bool drawing) {
    if (now_.wrap_owed) { // the cursor is still where it waits to wrap
        now_.wrap_owed = false;
        --now_.row;
        now_.col = Pending;
    }
    if (at(row, col)) return;
    if (drawing && now_.col == Pending && col == 0 && row == now_.row + 1 && now_.region_top >= 0 &&
        now_.row != now_.region_bottom && row < rows_) {
        now_.row = row;
        now_.col = 0;
        now_.wrap_owed = true;
        return;
    }
    std::string best = Param(cup_, row, col);
    auto consider = [&best](const std::string& s) {
        if (!s.empty() && s.size() < best.size()) best = s;
    };
    if (row == now_.row && now_.col >= 0) {
        consider(move_along(col));
    } else if (now_.row >= 0 && now_.col >= 0 && now_.col != Pending) {
        std::string over = move_over(row);
        if (col == now_.col) {
            consider(over);
        } else if (!over.empty()) {
            std::string along = move_along(col);
            if (!along.empty()) consider(over + along);
        }
    }
    out_ += best;
    now_.row = row;
    now_.col = col;
}

void TerminalWriter::cursor_visibility(int visibility) {
    if (visibility == 0) {
        out_ += civis_;
        return;
    }
    out_ += cnorm_;
    // Some terminals' "very visible" only changes the shape of a cursor
    // already shown, so it is shown first, then made a block if it can.
    if (visibility == 2) out_ += cvvis_;
}

// ---- Cells ---------------------------------------------------------------------

void TerminalWriter::put_char(char32_t ch) {
    if (ch < 0x80) {
        out_ += static_cast<char>(ch);
        return;
    }
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(ch), &state);
    if (n == static_cast<size_t>(-1)) {
        out_ += '?';
        return;
    }
    out_.append(bytes, n);
}

void TerminalWriter::put_line(LineGlyph line) {
    LineCode code = CodeOf(line);
    char mapped = line_chars_[static_cast<int>(code.vt100)];
    if (mapped == 0) {
        use_line_set(false);
        out_ += code.plain;
        return;
    }
    use_line_set(true);
    out_ += mapped;
}

// Drawn at the cursor, which moves on by one. In the bottom-right corner of
// a terminal that scrolls when it is written there, nothing is drawn.
void TerminalWriter::put(const ShownCell& cell) {
    bool last_col = now_.col == cols_ - 1;
    if (last_col && now_.row == rows_ - 1 && auto_margin_ && !eats_newline_) return;
    use_pen(PenFor(cell.attr));
    if (cell.line != LineGlyph::None)
        put_line(cell.line);
    else {
        use_line_set(false);
        put_char(cell.ch);
    }
    now_.wrap_owed = false;
    // After the last column the cursor waits to wrap on the same row
    // (Pending), has wrapped, or stays.
    if (last_col)
        now_.col = !auto_margin_ ? now_.col : eats_newline_ ? Pending : -1;
    else if (now_.col >= 0)
        ++now_.col;
}

void TerminalWriter::clear_all() {
    use_pen(PenFor(0x00));
    out_ += clear_;
    now_.row = now_.col = 0;
    now_.wrap_owed = false;
}

// A cell the terminal's repeat can take: one byte in the character set
// it is drawn in (0 where it is more).
char TerminalWriter::single_byte(const ShownCell& cell) const {
    if (cell.line == LineGlyph::None) return cell.ch < 0x80 ? static_cast<char>(cell.ch) : 0;
    return line_chars_[static_cast<int>(CodeOf(cell.line).vt100)];
}

// The terminal's repeat takes its character as one byte, so characters of
// more than one (UTF-8) are written out.
std::string TerminalWriter::repeat(const ShownCell& cell, int n) const {
    char byte = single_byte(cell);
    if (!rep_ || !byte || n < 2) return {};
    std::string s = Unpadded(tiparm(rep_, byte, n));
    return s.size() < static_cast<std::size_t>(n) ? s : std::string();
}

bool TerminalWriter::repeats(const ShownCell& cell, int n) const {
    return !repeat(cell, n).empty();
}

void TerminalWriter::put_run(const ShownCell& cell, int n) {
    std::string s = repeat(cell, n);
    if (s.empty()) {
        for (int i = 0; i < n; ++i) put(cell);
        return;
    }
    put(cell); // the pen and the character set; the repeat writes the character again
    out_.resize(out_.size() - 1);
    out_ += s;
    now_.col += n - 1;
}

// ---- Cells that move along their line -------------------------------------------

// Each edit in its form for one cell and for n, where the terminal has
// either (dch_ and ich_ record that it has one at all).
void TerminalWriter::setup_line_edits() {
    dch1_ = Cap("dch1");
    ich1_ = Cap("ich1");
    el_ = Cap("el");
    dch_raw_ = RawCapability("dch");
    ich_raw_ = RawCapability("ich");
    rep_ = RawCapability("rep");
    dch_ = dch_raw_ ? Param(dch_raw_, 1) : dch1_;
    ich_ = ich_raw_ ? Param(ich_raw_, 1) : ich1_;
}

namespace {

// One string of the terminal's for n cells, or its one-cell form n times.
std::string Cells(const char* many, const std::string& one, int n) {
    std::string s = many ? Param(many, n) : std::string();
    if (!one.empty() && (s.empty() || one.size() * n < s.size())) {
        s.clear();
        for (int i = 0; i < n; ++i) s += one;
    }
    return s;
}

} // namespace

// Some terminals delete and insert only on the lines of the scrolling
// region, so a line outside it has the whole terminal scroll again first.
void TerminalWriter::edit_at(int row, int col) {
    if (now_.region_top < 0 || row < now_.region_top || row > now_.region_bottom) full_region();
    go_to(row, col);
}

void TerminalWriter::delete_chars(int row, int col, int n) {
    edit_at(row, col);
    out_ += Cells(dch_raw_, dch1_, n);
}

void TerminalWriter::insert_chars(int row, int col, int n) {
    edit_at(row, col);
    out_ += Cells(ich_raw_, ich1_, n);
}

void TerminalWriter::erase_to_end(int row, int col) {
    go_to(row, col);
    out_ += el_;
}

bool TerminalWriter::erased_pen(Pen& pen) const {
    if (!erases_in_pen() || !now_.pen_known || now_.pen.reverse) return false;
    pen = Pen{};
    pen.bg = now_.pen.bg;
    return true;
}

// ---- Trying --------------------------------------------------------------------

TerminalWriter::Mark TerminalWriter::mark() const { return Mark{out_.size(), now_}; }

std::size_t TerminalWriter::bytes_since(const Mark& mark) const { return out_.size() - mark.size; }

void TerminalWriter::rewind(const Mark& mark) {
    out_.resize(mark.size);
    now_ = mark.state;
}

// ---- Scrolling -----------------------------------------------------------------

// The line that comes in is blank in the pen in use where the terminal
// erases with it, in its own colours elsewhere: margins beside the screen
// would then change colour, so such a terminal scrolls only when it has none.
bool TerminalWriter::can_scroll() const {
    return has_csr_ && !ind_.empty() && !ri_.empty() &&
           (bce_ || mode_ == ColourMode::Mono || cols_ == ScreenWidth);
}

// Only the background of the pen in use reaches the line that comes in.
// The region stays set for the next scroll where it is reset at the end.
void TerminalWriter::scroll_lines(int top, int bottom, bool up, int col) {
    Pen blank = PenFor(0x00);
    if (!now_.pen_known || now_.pen.bg != blank.bg || now_.pen.reverse != blank.reverse)
        use_pen(blank);
    if (top != now_.region_top || bottom != now_.region_bottom) {
        out_ += Param(csr_, top, bottom);
        lose_cursor(); // setting the region may home the cursor
        now_.region_top = top;
        now_.region_bottom = bottom;
    }
    go_to(up ? bottom : top, col);
    out_ += up ? ind_ : ri_;
    if (up && !index_keeps_column_) now_.col = 0; // a line feed the driver follows with a return
    if (!ansi_csr_) full_region();
}

void TerminalWriter::full_region() {
    if (!has_csr_ || (now_.region_top == 0 && now_.region_bottom == rows_ - 1)) return;
    out_ += ansi_csr_ ? region_reset() : Param(csr_, 0, rows_ - 1);
    lose_cursor();
    now_.region_top = 0;
    now_.region_bottom = rows_ - 1;
}

std::string TerminalWriter::region_reset() const { return ansi_csr_ ? "\x1b[r" : ""; }

void TerminalWriter::flush() {
    if (out_.empty()) return;
    WriteAll(fd_, out_.data(), out_.size());
    out_.clear();
}

} // namespace ternok
