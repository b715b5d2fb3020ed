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

namespace {

chtype LineChar(LineGlyph g) {
    switch (g) {
    case LineGlyph::None: break;
    case LineGlyph::HLine: return ACS_HLINE;
    case LineGlyph::VLine: return ACS_VLINE;
    case LineGlyph::ULCorner: return ACS_ULCORNER;
    case LineGlyph::URCorner: return ACS_URCORNER;
    case LineGlyph::LLCorner: return ACS_LLCORNER;
    case LineGlyph::LRCorner: return ACS_LRCORNER;
    case LineGlyph::LTee: return ACS_LTEE;
    case LineGlyph::RTee: return ACS_RTEE;
    case LineGlyph::BTee: return ACS_BTEE;
    case LineGlyph::TTee: return ACS_TTEE;
    case LineGlyph::Plus: return ACS_PLUS;
    case LineGlyph::Block: return ACS_BLOCK;
    case LineGlyph::Board: return ACS_CKBOARD;
    }
    return ' ';
}

} // namespace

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
    if (too_small_) show_size_request();
    return true;
}

void TerminalScreen::close() {
    if (!open_) return;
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

void TerminalScreen::invalidate() {
    have_image_ = false;
    clearok(curscr, TRUE);
}

// ncurses still thinks it has the terminal as it left it, so what the
// restore bytes undid is done again and what it remembers of the terminal
// is made true: the attributes are plain and the cursor is shown.
void TerminalScreen::resume() {
    if (!open_) return;
    reset_prog_mode(); // raw, no echo, no newline translation
    std::string second_screen;
    AppendCapability(second_screen, "smcup");
    WriteAll(1, second_screen.data(), second_screen.size()); // ncurses' own output is flushed
    vidattr(A_NORMAL);
    curs_set(1);
    cursor_visibility_ = 1;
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
    bkgdset(' ' | COLOR_PAIR(0));
    attrset(A_NORMAL);
    erase();
    for (int i = 0; i < 2; ++i) {
        int len = static_cast<int>(wcslen(text[i]));
        int y = rows_ / 2 - 1 + i;
        if (y < 0 || y >= rows_) continue;
        mvaddnwstr(y, len < cols_ ? (cols_ - len) / 2 : 0, text[i], cols_);
    }
    curs_set(0);
    cursor_visibility_ = 0;
    refresh();
}

// ---- Drawing -----------------------------------------------------------------

// A row is laid out again only when one of its cells changed, and only
// the terminal cells whose glyph changed are drawn.
void TerminalScreen::show(const ScreenImage& image) {
    bool all = !have_image_;
    for (int y = 0; y < ScreenHeight; ++y) {
        if (!all && std::equal(image.cells[y], image.cells[y] + ScreenWidth, shown_.cells[y]))
            continue;
        ShownCell row[ScreenWidth];
        LayOutRow(image.cells[y], glyphs_, row);
        for (int x = 0; x < ScreenWidth; ++x) {
            if (!all && row[x] == out_[y][x]) continue;
            out_[y][x] = row[x];
            if (!too_small_) draw_cell(x, y, row[x]);
        }
    }
    shown_ = image;
    have_image_ = true;
    if (too_small_) return;
    place_cursor();
    refresh();
}

void TerminalScreen::draw_all() {
    bkgdset(' ' | COLOR_PAIR(0));
    attrset(A_NORMAL);
    erase();
    if (have_image_) {
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x) draw_cell(x, y, out_[y][x]);
        place_cursor();
    }
    refresh();
}

// x and y count from 0. The bottom-right cell of the terminal reports an
// error but is drawn.
void TerminalScreen::draw_cell(int x, int y, const ShownCell& cell) {
    CellStyle style = StyleFor(cell.attr, mode_);
    attr_t attrs = (style.bold ? A_BOLD : A_NORMAL) | (style.reverse ? A_REVERSE : A_NORMAL);
    int row = top_ + y, col = left_ + x;
    if (cell.line != LineGlyph::None) {
        mvaddch(row, col, LineChar(cell.line) | attrs | COLOR_PAIR(style.pair));
        return;
    }
    wchar_t text[2] = {static_cast<wchar_t>(cell.ch), L'\0'};
    cchar_t cc;
    setcchar(&cc, text, attrs, static_cast<short>(style.pair), nullptr);
    mvadd_wch(row, col, &cc);
}

void TerminalScreen::place_cursor() {
    int visibility = shown_.cursor_visible ? 2 : 0;
    if (visibility != cursor_visibility_) {
        // Some terminals' "very visible" only changes the shape of a cursor
        // already shown, so it is shown first, then made a block if it can.
        curs_set(visibility == 2 ? 1 : 0);
        if (visibility == 2) curs_set(2);
        cursor_visibility_ = visibility;
    }
    move(top_ + shown_.cursor_y - 1, left_ + shown_.cursor_x - 1);
}

} // namespace ternok
