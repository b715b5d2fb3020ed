#include "platform/terminal_writer.h"

#include <termios.h>

#include <climits>
#include <cwchar>

#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include "platform/terminfo.h"
#include "platform/write_all.h"

namespace ternok {

namespace {

// ---- Terminfo strings --------------------------------------------------------

std::string Cap(const char* name) { return Unpadded(RawCapability(name)); }

// s: a parameterised string of the terminal's, or null.
std::string Param(const char* s, int a) { return s ? Unpadded(tiparm(s, a)) : std::string(); }

std::string Param(const char* s, int a, int b) {
    return s ? Unpadded(tiparm(s, a, b)) : std::string();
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
    resize(rows, cols);
    forget();
}

void TerminalWriter::resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    row_ = col_ = -1;
    region_top_ = region_bottom_ = -1;
}

void TerminalWriter::forget() {
    pen_known_ = false;
    line_set_known_ = false;
    row_ = col_ = -1;
    region_top_ = region_bottom_ = -1;
}

// ---- Pens ----------------------------------------------------------------------

Pen TerminalWriter::PenFor(uint8_t attr) const {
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
    pen_ = Pen{};
    pen_known_ = true;
    // A reset that also leaves the line-drawing set (as "ESC ( B" does).
    if (!rmacs_.empty() && sgr0_.find(rmacs_) != std::string::npos) {
        line_set_ = false;
        line_set_known_ = true;
    }
}

std::string TerminalWriter::colours(const Pen& pen) const {
    std::string fg = pen.fg != pen_.fg ? setaf_[pen.fg & 15] : std::string();
    std::string bg = pen.bg != pen_.bg ? setab_[pen.bg & 15] : std::string();
    if (IsPlainSgr(fg) && IsPlainSgr(bg)) {
        fg.back() = ';';
        return fg + bg.substr(2);
    }
    return fg + bg;
}

void TerminalWriter::use_pen(const Pen& pen) {
    if (pen_known_ && pen == pen_) return;
    if (!pen_known_ || (pen_.bold && !pen.bold) || (pen_.reverse && !pen.reverse)) {
        if (line_set_ || !line_set_known_) use_line_set(false);
        reset_attributes();
    }
    if (pen.bold && !pen_.bold) out_ += bold_;
    if (pen.reverse && !pen_.reverse) out_ += rev_;
    if (mode_ != ColourMode::Mono) out_ += colours(pen);
    pen_ = pen;
}

void TerminalWriter::use_line_set(bool on) {
    if (line_set_known_ && line_set_ == on) return;
    out_ += on ? smacs_ : rmacs_;
    line_set_ = on;
    line_set_known_ = true;
}

// ---- The cursor ----------------------------------------------------------------

// The shortest of the moves the terminal has.
void TerminalWriter::go_to(int row, int col) {
    if (at(row, col)) return;
    std::string best = Param(cup_, row, col);
    auto consider = [&best](std::string s) {
        if (!s.empty() && s.size() < best.size()) best = std::move(s);
    };
    if (row == row_ && col_ == Pending) {
        // Waiting to wrap, the cursor counts as in the last column for some
        // terminals and beyond it for others: only absolute moves are sure.
        if (col == 0) consider(cr_);
        consider(Param(hpa_, col));
    } else if (row == row_ && col_ >= 0) {
        if (col == 0) consider(cr_);
        consider(Param(hpa_, col));
        if (col > col_) {
            consider(Steps(cuf_, col - col_));
            if (!cuf1_.empty() && col - col_ <= 4) {
                std::string on;
                for (int i = col_; i < col; ++i) on += cuf1_;
                consider(on);
            }
        } else {
            consider(Steps(cub_, col_ - col));
            if (!cub1_.empty() && col_ - col <= 4) {
                std::string back;
                for (int i = col; i < col_; ++i) back += cub1_;
                consider(back);
            }
        }
    } else if (col == col_ && row_ >= 0) {
        consider(Param(vpa_, row));
        // Steps up and down stop at the margins of a scrolling region.
        auto inside = [this](int r) { return r >= region_top_ && r <= region_bottom_; };
        bool whole = region_top_ == 0 && region_bottom_ == rows_ - 1;
        if (whole || (region_top_ >= 0 && inside(row) && inside(row_))) {
            consider(row > row_ ? Steps(cud_, row - row_) : Steps(cuu_, row_ - row));
            if (row == row_ - 1) consider(cuu1_);
        }
    }
    out_ += best;
    row_ = row;
    col_ = col;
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
    bool last_col = col_ == cols_ - 1;
    if (last_col && row_ == rows_ - 1 && auto_margin_ && !eats_newline_) return;
    use_pen(PenFor(cell.attr));
    if (cell.line != LineGlyph::None)
        put_line(cell.line);
    else {
        use_line_set(false);
        put_char(cell.ch);
    }
    // After the last column the cursor waits to wrap on the same row
    // (Pending), has wrapped, or stays.
    if (last_col)
        col_ = !auto_margin_ ? col_ : eats_newline_ ? Pending : -1;
    else if (col_ >= 0)
        ++col_;
}

void TerminalWriter::clear_all() {
    use_pen(PenFor(0x00));
    out_ += clear_;
    row_ = col_ = 0;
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
    if (!pen_known_ || pen_.bg != blank.bg || pen_.reverse != blank.reverse) use_pen(blank);
    if (top != region_top_ || bottom != region_bottom_) {
        out_ += Param(csr_, top, bottom);
        row_ = col_ = -1; // setting the region may home the cursor
        region_top_ = top;
        region_bottom_ = bottom;
    }
    go_to(up ? bottom : top, col);
    out_ += up ? ind_ : ri_;
    if (up && !index_keeps_column_) col_ = 0; // a line feed the driver follows with a return
    if (!ansi_csr_) full_region();
}

void TerminalWriter::full_region() {
    if (!has_csr_ || (region_top_ == 0 && region_bottom_ == rows_ - 1)) return;
    out_ += Param(csr_, 0, rows_ - 1);
    row_ = col_ = -1;
    region_top_ = 0;
    region_bottom_ = rows_ - 1;
}

std::string TerminalWriter::region_reset() const { return ansi_csr_ ? "\x1b[r" : ""; }

void TerminalWriter::flush() {
    if (out_.empty()) return;
    WriteAll(fd_, out_.data(), out_.size());
    out_.clear();
}

} // namespace ternok
