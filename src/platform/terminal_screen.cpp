// The file that draws through ncurses. Keys never go through it: the
// backend reads them itself, so ncurses only draws.
#include "platform/terminal_screen.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include <ncursesw/curses.h>

#include "platform/terminal_locale.h"
#include "platform/terminfo.h"
#include "platform/write_all.h"

namespace ternok {

// ---- Opening and closing ---------------------------------------------------

bool TerminalScreen::open() {
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) return false;
    if (!HasCapability("cup")) { // a terminal that cannot place the cursor cannot show a screen
        endwin();
        delscreen(screen);
        return false;
    }
    open_ = true;
    utf8_ = LocaleIsUtf8();
    raw();
    noecho();
    nonl();
    meta(stdscr, TRUE);
    typeahead(-1); // keys waiting must not cut a refresh short
    intrflush(stdscr, FALSE);
    curs_set(0);
    cursor_visibility_ = 0;
    setup_colours();
    for (int c = 0; c < 256; ++c) glyphs_[c] = GlyphFor(static_cast<uint8_t>(c), LocaleShows);
    take_size();
    writer_.setup(rows_, cols_, mode_);
    for (int attr = 0; attr < 256; ++attr) {
        Pen pen = writer_.PenFor(static_cast<uint8_t>(attr));
        blank_look_[attr] = static_cast<uint8_t>((pen.bg + 1) * 2 + (pen.reverse ? 1 : 0));
    }
    // ncurses holds the switch to the second screen until it first draws.
    refresh();
    if (too_small_) show_size_request();
    return true;
}

void TerminalScreen::close() {
    if (!open_) return;
    writer_.full_region();
    writer_.flush();
    curs_set(1);
    endwin();
    open_ = false;
}

void TerminalScreen::setup_colours() {
    if (has_colors()) start_color();
    mode_ = ChooseColourMode(has_colors(), COLORS, COLOR_PAIRS);
    if (mode_ == ColourMode::Mono) return;
    // Pair 0 is black on black like every other blank of the DOS screen,
    // the margins of a larger terminal included.
    assume_default_colors(COLOR_BLACK, COLOR_BLACK);
    for (int pair = 1; pair < PairCount(mode_); ++pair) {
        PairColours c = ColoursOfPair(pair, mode_);
        init_pair(static_cast<short>(pair), static_cast<short>(c.fg), static_cast<short>(c.bg));
    }
}

std::string TerminalScreen::restore_bytes() const {
    std::string out;
    out += writer_.region_reset(); // the whole terminal scrolls
    AppendCapability(out, "sgr0"); // attributes off
    AppendCapability(out, "op");   // the terminal's own colours
    AppendCapability(out, "rmkx"); // keypad as it was
    if (HasCapability("rmcup"))
        AppendCapability(out, "rmcup"); // back to the main screen
    else
        AppendCapability(out, "clear"); // no second screen: do not leave ours behind
    AppendCapability(out, "cnorm");     // the cursor as it was, on the screen now shown
    return out;
}

// ---- Size --------------------------------------------------------------------

void TerminalScreen::take_size() {
    struct winsize ws {};
    if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resizeterm(ws.ws_row, ws.ws_col);
    getmaxyx(stdscr, rows_, cols_);
    writer_.resize(rows_, cols_);
    too_small_ = rows_ < ScreenHeight || cols_ < ScreenWidth;
    top_ = too_small_ ? 0 : (rows_ - ScreenHeight) / 2;
    left_ = too_small_ ? 0 : (cols_ - ScreenWidth) / 2;
}

void TerminalScreen::resized() {
    take_size();
    clearok(curscr, TRUE); // the terminal may have moved or lost what it showed
    if (too_small_) return show_size_request();
    draw_all();
}

void TerminalScreen::invalidate() { have_image_ = false; }

// ncurses still thinks it has the terminal as it left it, so what the
// restore bytes undid is done again and what it remembers of the terminal
// is made true: the attributes are plain and the cursor is shown.
void TerminalScreen::resume() {
    if (!open_) return;
    reset_prog_mode(); // raw, no echo, no newline translation
    std::string second_screen;
    AppendCapability(second_screen, "smcup");
    WriteAll(1, second_screen.data(), second_screen.size()); // ncurses' own output is flushed
    writer_.forget();
    cursor_visibility_ = -1;
    resized(); // the size may have changed meanwhile
}

// Each line centred, cut to the width there is.
void TerminalScreen::show_size_request() {
    wchar_t text[2][80];
    if (LocaleHasCyrillic()) {
        swprintf(text[0], 80, L"Окно терминала слишком мало.");
        swprintf(text[1], 80, L"Нужно не меньше %dx%d, сейчас %dx%d.", ScreenWidth, ScreenHeight,
                 cols_, rows_);
    } else {
        swprintf(text[0], 80, L"Terminal window too small.");
        swprintf(text[1], 80, L"At least %dx%d needed, now %dx%d.", ScreenWidth, ScreenHeight,
                 cols_, rows_);
    }
    writer_.cursor_visibility(0);
    writer_.full_region();
    writer_.flush();
    cursor_visibility_ = 0;
    writer_.forget(); // ncurses draws this one, over whatever was there
    clearok(curscr, TRUE);
    bkgdset(' ' | COLOR_PAIR(0));
    attrset(A_NORMAL);
    erase();
    for (int i = 0; i < 2; ++i) {
        int len = static_cast<int>(wcslen(text[i]));
        int y = rows_ / 2 - 1 + i;
        if (y < 0 || y >= rows_) continue;
        mvaddnwstr(y, len < cols_ ? (cols_ - len) / 2 : 0, text[i], cols_);
    }
    refresh();
}

// ---- Drawing -----------------------------------------------------------------

// A row is laid out again only when one of its cells changed, and only
// the terminal cells whose glyph changed are drawn; lines that moved as a
// whole are scrolled on the terminal instead.
void TerminalScreen::show(const ScreenImage& image) {
    bool all = !have_image_;
    Rows next;
    bool changed[ScreenHeight]; // the row of the image changed
    for (int y = 0; y < ScreenHeight; ++y) {
        changed[y] =
            all || !std::equal(image.cells[y], image.cells[y] + ScreenWidth, shown_.cells[y]);
        if (changed[y])
            LayOutRow(image.cells[y], glyphs_, next[y]);
        else
            std::copy(out_[y], out_[y] + ScreenWidth, next[y]);
    }
    shown_ = image;
    have_image_ = true;
    if (all) {
        std::copy(&next[0][0], &next[0][0] + ScreenWidth * ScreenHeight, &out_[0][0]);
        if (!too_small_) draw_all();
        return;
    }
    if (too_small_) {
        std::copy(&next[0][0], &next[0][0] + ScreenWidth * ScreenHeight, &out_[0][0]);
        return;
    }
    // Drawing starts where the cursor stands: on its row, or on the line a
    // scroll brings in.
    Move move = plan_scroll(next, changed);
    int here = writer_.row() - top_;
    bool here_moves = move.a >= 0 && here >= move.a && here <= move.c;
    if (here >= 0 && here < ScreenHeight && changed[here] && !here_moves)
        draw_changes(here, next[here]);
    if (move.a >= 0) {
        // The line where the terminal scrolls is drawn first as it is to
        // stand after the move, then the line that comes in.
        int in = move.up ? move.c : move.a;
        draw_changes(in, next[move.up ? in - 1 : in + 1]);
        bool there = writer_.row() == top_ + in && writer_.column() >= 0;
        scroll_lines(move,
                     there ? writer_.column() - left_ : first_to_draw(next[in], incoming_line()));
        draw_changes(in, next[in]);
    }
    // Only a row that changed, or moved, can differ from the terminal.
    for (int y = 0; y < ScreenHeight; ++y)
        if (changed[y] || (y >= move.a && y <= move.c)) draw_changes(y, next[y]);
    place_cursor();
    writer_.flush();
}

void TerminalScreen::draw_all() {
    writer_.clear_all();
    if (have_image_) {
        for (int y = 0; y < ScreenHeight; ++y) {
            writer_.go_to(top_ + y, left_);
            for (int x = 0; x < ScreenWidth; ++x) writer_.put(out_[y][x]);
        }
        place_cursor();
    }
    writer_.flush();
}

namespace {

// A cell that matches no glyph: one the terminal must be sent again.
constexpr ShownCell Unknown{static_cast<char32_t>(-1), LineGlyph::None, 0};

// Below this many cells saved a scroll costs more than it spares.
constexpr int ScrollWorth = 24;

} // namespace

// A blank shows only its background: two blanks on the same one look alike
// whatever their foreground.
bool TerminalScreen::looks_same(const ShownCell& a, const ShownCell& b) const {
    if (a == b) return true;
    return a.ch == ' ' && b.ch == ' ' && a.line == LineGlyph::None && b.line == LineGlyph::None &&
           blank_look_[a.attr] == blank_look_[b.attr];
}

int TerminalScreen::differences(const ShownCell* a, const ShownCell* b) const {
    int n = 0;
    for (int x = 0; x < ScreenWidth; ++x) n += looks_same(a[x], b[x]) ? 0 : 1;
    return n;
}

// Lines that move as a whole lie among the lines that changed: within each
// run of them, the lines a..c that, moved up or down by one on the
// terminal, leave the fewest cells to draw are moved, when that spares
// enough. Moving up, line c comes in blank and lines a..c-1 show what
// a+1..c showed; moving down, line a comes in. No lines (a < 0) where none
// should move.
TerminalScreen::Move TerminalScreen::plan_scroll(const Rows& next,
                                                 const bool (&changed)[ScreenHeight]) const {
    Move best{ScrollWorth, -1, -1, true};
    if (!writer_.can_scroll()) return best;
    for (int first = 0; first < ScreenHeight;) {
        if (!changed[first] || std::equal(next[first], next[first] + ScreenWidth, out_[first])) {
            ++first;
            continue;
        }
        int last = first;
        while (last + 1 < ScreenHeight && changed[last + 1] &&
               !std::equal(next[last + 1], next[last + 1] + ScreenWidth, out_[last + 1]))
            ++last;
        if (last - first >= 2) best_move(next, first, last, best);
        first = last + 1;
    }
    return best;
}

void TerminalScreen::best_move(const Rows& next, int first, int last, Move& best) const {
    int stay[ScreenHeight], up[ScreenHeight], down[ScreenHeight], fresh[ScreenHeight];
    for (int y = first; y <= last; ++y) {
        stay[y] = differences(next[y], out_[y]);
        up[y] = y < last ? differences(next[y], out_[y + 1]) : ScreenWidth;
        down[y] = y > first ? differences(next[y], out_[y - 1]) : ScreenWidth;
        fresh[y] = differences(next[y], incoming_line());
    }
    for (int a = first; a <= last; ++a) {
        int gain_up = 0, gain_down = 0; // over the lines between a and c
        for (int c = a + 1; c <= last; ++c) {
            gain_up += stay[c - 1] - up[c - 1];
            gain_down += stay[c] - down[c];
            if (c - a < 2) continue;
            int spared_up = gain_up + stay[c] - fresh[c];
            int spared_down = gain_down + stay[a] - fresh[a];
            if (spared_up > best.spared) best = {spared_up, a, c, true};
            if (spared_down > best.spared) best = {spared_down, a, c, false};
        }
    }
}

// col: where the cursor is to stand on the line that comes in.
void TerminalScreen::scroll_lines(const Move& move, int col) {
    int a = move.a, c = move.c;
    bool up = move.up;
    writer_.scroll_lines(top_ + a, top_ + c, up, left_ + col);
    const ShownCell* blank = incoming_line();
    // Row by row: line c may be the last of the screen, past which no row
    // may be indexed.
    if (up) {
        for (int y = a; y < c; ++y) std::copy(out_[y + 1], out_[y + 1] + ScreenWidth, out_[y]);
        std::copy(blank, blank + ScreenWidth, out_[c]);
    } else {
        for (int y = c; y > a; --y) std::copy(out_[y - 1], out_[y - 1] + ScreenWidth, out_[y]);
        std::copy(blank, blank + ScreenWidth, out_[a]);
    }
}

// What a line that scrolls in shows: blanks on black where the terminal
// erases in the pen of an empty cell, unknown elsewhere.
const ShownCell* TerminalScreen::incoming_line() const {
    static const struct Lines {
        ShownCell blank[ScreenWidth], unknown[ScreenWidth];
        Lines() {
            for (int x = 0; x < ScreenWidth; ++x) blank[x] = ShownCell{' ', LineGlyph::None, 0x00};
            for (int x = 0; x < ScreenWidth; ++x) unknown[x] = Unknown;
        }
    } lines;
    return writer_.erases_in_pen() ? lines.blank : lines.unknown;
}

// Between two changed cells a few unchanged ones in the pen in use are
// written again when that is shorter than moving over them.
// A row whose first and last cells both change in the same pen (a frame's
// two sides) is drawn from its second cell, and its first after a carriage
// return from the last: the pen is set once for both.
bool TerminalScreen::first_cell_last(const ShownCell (&row)[ScreenWidth],
                                     const ShownCell* shown) const {
    constexpr int Last = ScreenWidth - 1;
    return writer_.returns_after_last_column() && left_ == 0 && !looks_same(row[0], shown[0]) &&
           !looks_same(row[Last], shown[Last]) &&
           writer_.PenFor(row[0].attr) == writer_.PenFor(row[Last].attr);
}

int TerminalScreen::first_to_draw(const ShownCell (&row)[ScreenWidth],
                                  const ShownCell* shown) const {
    int x = 0;
    while (x < ScreenWidth && looks_same(row[x], shown[x])) ++x;
    return x == 0 && first_cell_last(row, shown) ? 1 : x;
}

void TerminalScreen::draw_changes(int y, const ShownCell (&row)[ScreenWidth]) {
    bool first_last = first_cell_last(row, out_[y]);
    draw_changes_from(y, row, first_last ? 1 : 0);
    if (first_last) draw_changes_from(y, row, 0);
}

void TerminalScreen::draw_changes_from(int y, const ShownCell (&row)[ScreenWidth], int from) {
    constexpr int Bridge = 3;
    int last_drawn = -100;
    for (int x = from; x < ScreenWidth; ++x) {
        if (looks_same(row[x], out_[y][x])) continue;
        if (x - last_drawn > 1 && x - last_drawn <= Bridge + 1 &&
            bridgeable(y, row, last_drawn + 1, x))
            for (int b = last_drawn + 1; b < x; ++b) writer_.put(row[b]);
        writer_.go_to(top_ + y, left_ + x);
        writer_.put(row[x]);
        out_[y][x] = row[x];
        last_drawn = x;
    }
}

bool TerminalScreen::bridgeable(int y, const ShownCell (&row)[ScreenWidth], int from,
                                int to) const {
    if (!writer_.pen_known() || !writer_.at(top_ + y, left_ + from)) return false;
    for (int x = from; x < to; ++x)
        if (row[x].line != LineGlyph::None || row[x].ch >= 0x80 ||
            !(writer_.PenFor(row[x].attr) == writer_.pen()))
            return false;
    return true;
}

void TerminalScreen::place_cursor() {
    int visibility = shown_.cursor_visible ? 2 : 0;
    if (visibility != cursor_visibility_) {
        writer_.cursor_visibility(visibility);
        cursor_visibility_ = visibility;
    }
    // A hidden cursor may stay wherever drawing left it.
    if (visibility != 0) writer_.go_to(top_ + shown_.cursor_y - 1, left_ + shown_.cursor_x - 1);
}

} // namespace ternok
