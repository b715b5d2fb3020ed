// Here ncurses sets the terminal up, gives it back and draws the request to
// enlarge a small terminal; the cells go through the terminal writer, and
// keys never go through ncurses: the backend reads them itself.
#include "terminal/terminal_screen.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include <ncursesw/curses.h>

#include "system/write_all.h"
#include "terminal/terminal_locale.h"
#include "terminal/terminfo.h"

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
    std::fill(std::begin(attr_on_background_), std::end(attr_on_background_), -1);
    for (int attr = 0; attr < 256; ++attr) {
        Pen pen = writer_.PenFor(static_cast<uint8_t>(attr));
        blank_look_[attr] = static_cast<uint8_t>((pen.bg + 1) * 2 + (pen.reverse ? 1 : 0));
        if (!pen.reverse && attr_on_background_[pen.bg + 1] < 0)
            attr_on_background_[pen.bg + 1] = attr;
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
    // the margins of a larger terminal included. It is the only pair
    // ncurses draws with (the too-small message): the cells' colours are
    // the writer's, so no other pair is set up.
    assume_default_colors(COLOR_BLACK, COLOR_BLACK);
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
    // Each way of drawing the frame is priced in the bytes it sends, and
    // the cheapest is sent.
    Moves moves = plan_scroll(next, changed);
    Way ways[MaxWays];
    int count = plan_ways(next, changed, moves, ways);
    if (count > 1) std::copy(&out_[0][0], &out_[0][0] + ScreenWidth * ScreenHeight, &before_[0][0]);
    TerminalWriter::Mark start = writer_.mark();
    int best = 0;
    std::size_t best_bytes = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) take_back(start);
        draw_frame(next, changed, ways[i]);
        std::size_t bytes = writer_.bytes_since(start);
        if (i == 0 || bytes < best_bytes) {
            best = i;
            best_bytes = bytes;
        }
    }
    if (best != count - 1) {
        take_back(start);
        draw_frame(next, changed, ways[best]);
    }
    place_cursor();
    writer_.flush();
}

// The ways to try: moving no lines, or the lines that spare most moved up
// or down, each starting on the cursor's row; the rows of a frame of a few
// rows in every order instead, so that a pen or a place the last frame
// left may serve the first change. Ways the estimate puts far behind
// another are left out: moving no lines where a move spares most of the
// drawing, a move that spares less than half what the other does. At least
// one way is given.
int TerminalScreen::plan_ways(const Rows& next, const bool (&changed)[ScreenHeight],
                              const Moves& moves, Way (&ways)[MaxWays]) const {
    int here = writer_.row() - top_, count = 0;
    auto starting_here = [&](const Move* move) {
        Way way{move, {}, 0};
        bool moves_here = move->a >= 0 && here >= move->a && here <= move->c;
        if (here >= 0 && here < ScreenHeight && changed[here] && !moves_here)
            way.first[way.firsts++] = here;
        return way;
    };
    int most = std::max(moves.up.spared, moves.down.spared);
    if (most * 4 <= moves.stay * 3) {
        int rows[ScreenHeight], n = 0;
        for (int y = 0; y < ScreenHeight; ++y)
            if (changed[y] && !std::equal(next[y], next[y] + ScreenWidth, out_[y])) rows[n++] = y;
        if (n > FewRows) {
            ways[count++] = starting_here(&NoMove);
        } else {
            do {
                ways[count] = Way{&NoMove, {}, n};
                std::copy(rows, rows + n, ways[count++].first);
            } while (std::next_permutation(rows, rows + n));
        }
    }
    // The move that spares `most` is always among these.
    if (moves.up.a >= 0 && moves.up.spared * 2 >= most) ways[count++] = starting_here(&moves.up);
    if (moves.down.a >= 0 && moves.down.spared * 2 >= most)
        ways[count++] = starting_here(&moves.down);
    return count;
}

// The terminal as it was before the frame drawn since `start`.
void TerminalScreen::take_back(const TerminalWriter::Mark& start) {
    writer_.rewind(start);
    std::copy(&before_[0][0], &before_[0][0] + ScreenWidth * ScreenHeight, &out_[0][0]);
}

// Drawing starts where the cursor stands: on its row, or on the line a
// scroll brings in.
void TerminalScreen::draw_frame(const Rows& next, const bool (&changed)[ScreenHeight],
                                const Way& way) {
    const Move& move = *way.move;
    for (int i = 0; i < way.firsts; ++i) draw_changes(way.first[i], next[way.first[i]]);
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
}

// The scrolling region is set first: left by another program it could be
// anything, and once known, steps up and down and the terminal's own wrap
// can be used. What the clear left blank in the right colours is not drawn
// again.
void TerminalScreen::draw_all() {
    writer_.full_region();
    writer_.clear_all();
    if (have_image_) {
        Rows wanted;
        std::copy(&out_[0][0], &out_[0][0] + ScreenWidth * ScreenHeight, &wanted[0][0]);
        const ShownCell* cleared = incoming_line();
        for (auto& row : out_) std::copy(cleared, cleared + ScreenWidth, row);
        for (int y = 0; y < ScreenHeight; ++y) draw_cells(y, wanted[y]);
        place_cursor();
    }
    writer_.flush();
}

namespace {

// A cell that matches no glyph: one the terminal must be sent again.
constexpr ShownCell Unknown{static_cast<char32_t>(-1), LineGlyph::None, 0};

} // namespace

// What drawing row a over row b roughly costs: a byte for each cell that
// differs and a move for each run of them, so that rows differing in a few
// scattered cells weigh what their moves do.
int TerminalScreen::differences(const ShownCell* a, const ShownCell* b) const {
    constexpr int MoveCost = 5, Bridge = 3;
    int cost = 0, last = -100;
    for (int x = 0; x < ScreenWidth; ++x) {
        if (looks_same(a[x], b[x])) continue;
        cost += x - last > Bridge + 1 ? 1 + MoveCost : x - last;
        last = x;
    }
    return cost;
}

// Lines that move as a whole lie among the lines that changed: within each
// run of them, the lines a..c that, moved up or down by one on the
// terminal, leave the fewest cells to draw. Moving up, line c comes in
// blank and lines a..c-1 show what a+1..c showed; moving down, line a comes
// in. No lines (a < 0) where no move spares a cell.
TerminalScreen::Moves TerminalScreen::plan_scroll(const Rows& next,
                                                  const bool (&changed)[ScreenHeight]) const {
    Moves best{{0, -1, -1, true}, {0, -1, -1, false}, 0};
    for (int y = 0; y < ScreenHeight; ++y)
        if (changed[y]) best.stay += differences(next[y], out_[y]);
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

void TerminalScreen::best_move(const Rows& next, int first, int last, Moves& best) const {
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
            if (spared_up > best.up.spared) best.up = {spared_up, a, c, true};
            if (spared_down > best.down.spared) best.down = {spared_down, a, c, false};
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

// ---- Cells that move along their line -------------------------------------

namespace {

// Cells that move further than this along a row are drawn again.
constexpr int MaxShift = 8;
// Below this many cells spared, a move along the row is not tried.
constexpr int ShiftWorth = 4;

} // namespace

// The terminal's own deleting, inserting and erasing act up to its right
// edge: only where the screen reaches it are all the cells they move known.
bool TerminalScreen::edits_lines() const {
    return writer_.can_shift() && left_ + ScreenWidth == cols_;
}

// Where a change is drawn with the terminal moving cells along the row,
// each way is priced in the bytes it sends and the cheapest is sent.
void TerminalScreen::draw_changes(int y, const ShownCell (&row)[ScreenWidth]) {
    Shift shift = edits_lines() ? find_shift(y, row) : Shift{};
    int erase_from = edits_lines() ? blank_end(y, row) : -1;
    if (shift.n == 0 && erase_from < 0) return draw_cells(y, row);
    enum RowWay { Plain, ShiftToLastChange, ShiftToRowEnd, EraseToRowEnd, Ways };
    bool possible[Ways] = {true, shift.n != 0, shift.n != 0, erase_from >= 0};
    ShownCell before[ScreenWidth];
    std::copy(out_[y], out_[y] + ScreenWidth, before);
    TerminalWriter::Mark start = writer_.mark();
    auto draw = [&](int way) {
        if (way == ShiftToLastChange) shift_cells(y, shift.from, shift.to, shift.n);
        if (way == ShiftToRowEnd) shift_cells(y, shift.from, ScreenWidth - 1, shift.n);
        if (way == EraseToRowEnd) erase_row_end(y, erase_from, row[erase_from]);
        draw_cells(y, row);
    };
    int best = -1, last = -1;
    std::size_t best_bytes = 0;
    for (int way = 0; way < Ways; ++way) {
        if (!possible[way]) continue;
        if (last >= 0) {
            writer_.rewind(start);
            std::copy(before, before + ScreenWidth, out_[y]);
        }
        draw(way);
        last = way;
        std::size_t bytes = writer_.bytes_since(start);
        if (best < 0 || bytes < best_bytes) {
            best = way;
            best_bytes = bytes;
        }
    }
    if (best == last) return;
    writer_.rewind(start);
    std::copy(before, before + ScreenWidth, out_[y]);
    draw(best);
}

// The move along the row (by 1 to MaxShift cells, left or right) after
// which the fewest of the cells from the first change to the last differ,
// when it spares enough; n 0 when none does.
TerminalScreen::Shift TerminalScreen::find_shift(int y, const ShownCell (&row)[ScreenWidth]) const {
    const ShownCell* shown = out_[y];
    int f = 0, l = ScreenWidth - 1;
    while (f < ScreenWidth && looks_same(row[f], shown[f])) ++f;
    while (l > f && looks_same(row[l], shown[l])) --l;
    if (l - f < 2 * ShiftWorth) return {};
    int plain = 0;
    for (int x = f; x <= l; ++x) plain += looks_same(row[x], shown[x]) ? 0 : 1;
    Shift best{};
    int fewest = plain - ShiftWorth;
    for (int n = 1; n <= MaxShift && n < l - f; ++n) {
        int left = 0, right = 0;
        for (int x = f; x <= l && (left < fewest || right < fewest); ++x) {
            left += x + n < ScreenWidth && looks_same(row[x], shown[x + n]) ? 0 : 1;
            right += x - n >= f && looks_same(row[x], shown[x - n]) ? 0 : 1;
        }
        if (left < fewest) {
            fewest = left;
            best = {n, f, l};
        }
        if (right < fewest) {
            fewest = right;
            best = {-n, f, l};
        }
    }
    return best;
}

// The cells from..to of row y move n cells left (n < 0: right), the cells
// after `to` staying where they are: the terminal deletes where the run
// starts (or where it is to end) and inserts as many blanks on the other
// side. Cells blanked are what the terminal erases with.
void TerminalScreen::shift_cells(int y, int from, int to, int n) {
    ShownCell* shown = out_[y];
    auto remove = [&](int x, int k) { // deleted at x: the rest moves left
        writer_.delete_chars(top_ + y, left_ + x, k);
        std::copy(shown + x + k, shown + ScreenWidth, shown + x);
        std::fill(shown + ScreenWidth - k, shown + ScreenWidth, erased_cell());
    };
    auto insert = [&](int x, int k) { // blanks at x: the rest moves right, off the end
        writer_.insert_chars(top_ + y, left_ + x, k);
        std::copy_backward(shown + x, shown + ScreenWidth - k, shown + ScreenWidth);
        std::fill(shown + x, shown + x + k, erased_cell());
    };
    int k = n > 0 ? n : -n;
    if (to - from + 1 <= k) return;
    bool whole = to == ScreenWidth - 1; // nothing after the run to keep in place
    if (n > 0) {
        remove(from, k);
        if (!whole) insert(to - k + 1, k);
    } else {
        if (!whole) remove(to - k + 1, k);
        insert(from, k);
    }
}

// Where the row ends in a run of blanks that holds its last change: the
// first of them, or -1 where the terminal cannot erase a line or the run
// is too short to be worth it.
int TerminalScreen::blank_end(int y, const ShownCell (&row)[ScreenWidth]) const {
    if (!writer_.can_erase_line()) return -1;
    int l = ScreenWidth - 1;
    while (l >= 0 && looks_same(row[l], out_[y][l])) --l;
    if (l < 0 || row[l].ch != ' ' || row[l].line != LineGlyph::None) return -1;
    int p = l;
    while (p > 0 && looks_same(row[p - 1], row[l])) --p;
    return l - p + 1 >= ShiftWorth ? p : -1;
}

// The row blanked from x to its end in the pen of `blank`.
void TerminalScreen::erase_row_end(int y, int x, const ShownCell& blank) {
    writer_.use_pen(writer_.PenFor(blank.attr));
    writer_.erase_to_end(top_ + y, left_ + x);
    std::fill(out_[y] + x, out_[y] + ScreenWidth, erased_cell());
}

// What the terminal shows where it has just erased: a blank in the
// background of the pen in use, or a cell that must be drawn again.
ShownCell TerminalScreen::erased_cell() const {
    Pen pen;
    if (!writer_.erased_pen(pen)) return Unknown;
    int attr = attr_on_background_[pen.bg + 1];
    return attr >= 0 ? ShownCell{' ', LineGlyph::None, static_cast<uint8_t>(attr)} : Unknown;
}

// ---- Cells ---------------------------------------------------------------------

void TerminalScreen::draw_cells(int y, const ShownCell (&row)[ScreenWidth]) {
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
        writer_.go_to(top_ + y, left_ + x, true);
        int n = run_length(y, row, x);
        writer_.put_run(row[x], n);
        std::copy(row + x, row + x + n, out_[y] + x);
        x += n - 1;
        last_drawn = x;
    }
}

// The cells from x on that look like cell x, up to the last of them that
// changed, when the terminal repeats them for fewer bytes; 1 otherwise. A
// run leaves the cursor short of the terminal's last column: some
// terminals take a repeat that ends there for one that wrote it.
int TerminalScreen::run_length(int y, const ShownCell (&row)[ScreenWidth], int x) const {
    int n = 1;
    while (x + n < ScreenWidth && left_ + x + n + 1 < cols_ - 1 && looks_same(row[x + n], row[x]))
        ++n;
    while (n > 1 && looks_same(row[x + n - 1], out_[y][x + n - 1])) --n;
    return n > 1 && writer_.repeats(row[x], n) ? n : 1;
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
