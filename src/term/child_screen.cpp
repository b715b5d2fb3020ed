// The interpreter of a child program's output: a libvterm state whose
// callbacks draw on the console's screen, cell by cell, and long runs of
// plain text drawn here a row at a time (child_plain_text.h says when that
// lands alike). libvterm keeps no cells of its own at this layer, so the
// screen the program sees is the environment's screen as it stands, and
// what the program prints stays on it until the environment redraws.
#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "shared/cp866.h"
#include "shared/key_codes.h"
#include "term/child_console.h"
#include "term/child_controls.h"
#include "term/child_output_filter.h"
#include "term/child_plain_text.h"
#include "ui/console.h"

namespace ternok {

// ---- State ---------------------------------------------------------------

namespace {

// The pen as far as the screen can show it: -1 where the program asked for
// no colour, so the cell keeps the one it has.
struct Pen {
    int fg = -1; // 0-15, DOS order
    int bg = -1; // 0-15, DOS order (the screen shows it modulo 8)
    bool bold = false;
    bool reverse = false;
};

struct Interpreter {
    VTerm* vt = nullptr;
    VTermState* state = nullptr;
    Pen pen;
    ChildControls controls; // what libvterm leaves out, concealment among it
    // libvterm keeps the cursor on the last column after a glyph there and
    // wraps only at the next one; it does not say so, so we remember it.
    bool wrap_pending = false;
    VTermPos wrap_pos{};
    // The state layer has no second screen; the cells beneath it are ours,
    // as gettext keeps them.
    bool alternate = false;
    uint8_t primary[ScreenWidth * ScreenHeight * 2];
    bool cursor_visible_before = false;
    // The colours of the screen the program starts on, as its clear left
    // them (the cell under the cursor): blanks the program makes take them.
    uint8_t plain_attr = MakeAttr(LightGrey, Black);
    std::string input; // for the program, bounded
    // What the parser may not see is taken out before it.
    ChildOutputFilter filter;
    // What the parser and its state hold, so plain text can be drawn here.
    ParserMirror mirror;
    // The last glyph libvterm put on the screen (code 0 after a write that
    // put none).
    uint32_t glyph = 0;
    int glyph_width = 0;
    VTermPos glyph_pos{};
    ~Interpreter() {
        if (vt) vterm_free(vt);
    }
};

std::unique_ptr<Interpreter> I;

// Keys and answers beyond this are dropped, as a terminal whose program
// reads nothing stops taking them.
constexpr size_t InputLimit = 64 * 1024;

} // namespace

// ---- Colours ---------------------------------------------------------------

namespace {

// ANSI orders red before blue, DOS blue before red.
constexpr int AnsiToDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
    int r, g, b;
};
constexpr Rgb DosPalette[16] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

int NearestDosColour(int r, int g, int b) {
    int best = 0, best_distance = 1 << 30;
    for (int c = 0; c < 16; ++c) {
        int dr = r - DosPalette[c].r, dg = g - DosPalette[c].g, db = b - DosPalette[c].b;
        int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best = c;
            best_distance = distance;
        }
    }
    return best;
}

// -1 for the terminal's default colour, otherwise the DOS colour 0-15.
int DosColour(VTermColor colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
        int idx = colour.indexed.idx;
        return AnsiToDos[idx & 7] | (idx & 8);
    }
    vterm_state_convert_color_to_rgb(I->state, &colour);
    return NearestDosColour(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

// The attribute a cell gets from the pen: where the program chose no colour
// the cell keeps its own, like the console's plain output.
uint8_t PenAttr(uint8_t cell_attr) {
    const Pen& pen = I->pen;
    int fg = pen.fg >= 0 ? pen.fg : cell_attr & 0x0f;
    int bg = pen.bg >= 0 ? pen.bg & 0x07 : (cell_attr >> 4) & 0x07;
    if (pen.bold && fg < 8) fg += 8;
    if (pen.reverse) std::swap(fg, bg);
    return MakeAttr(fg, bg & 0x07);
}

// Concealed text is drawn in its background: hidden, yet its characters are
// there. Blanks never take it, so plain text written on them later shows.
uint8_t GlyphAttr(uint8_t cell_attr) {
    uint8_t attr = PenAttr(cell_attr);
    int bg = (attr >> 4) & 0x07;
    return I->controls.concealed ? MakeAttr(bg, bg) : attr;
}

// Blank cells (erased, scrolled in) take the colours of the screen the
// program started on where it chose none: the text colour in force may be
// a title's, which the cleared screen does not have.
Cell BlankCell() { return Cell{' ', PenAttr(I->plain_attr)}; }

} // namespace

// ---- libvterm callbacks ------------------------------------------------------

namespace {

// The console's screen as it stands; looked up once, since a flood of output
// reads a cell for every character.
const ScreenImage* Screen = nullptr;

const Cell& ScreenCell(int row, int col) { return Screen->at(col + 1, row + 1); }
void PutCell(int row, int col, Cell cell) { con::put_cell(col + 1, row + 1, cell); }

uint8_t Cp866Code(uint32_t unicode) {
    int c = UnicodeToCp866(unicode);
    return static_cast<uint8_t>(c < 0 ? '?' : c);
}

int OnPutGlyph(VTermGlyphInfo* info, VTermPos pos, void*) {
    I->glyph = info->chars[0];
    I->glyph_width = info->width;
    I->glyph_pos = pos;
    if (pos.row < 0 || pos.row >= ScreenHeight || pos.col < 0 || pos.col >= ScreenWidth) return 1;
    uint8_t attr = GlyphAttr(ScreenCell(pos.row, pos.col).attr);
    PutCell(pos.row, pos.col,
            Cell{info->chars[0] ? Cp866Code(info->chars[0]) : uint8_t{' '}, attr});
    for (int k = 1; k < info->width && pos.col + k < ScreenWidth; ++k) // a wide character
        PutCell(pos.row, pos.col + k, Cell{' ', attr});
    I->wrap_pending = pos.col + info->width >= ScreenWidth;
    I->wrap_pos = pos;
    return 1;
}

int OnMoveCursor(VTermPos pos, VTermPos, int, void*) {
    if (pos.row != I->wrap_pos.row || pos.col != I->wrap_pos.col) I->wrap_pending = false;
    con::move_cursor(pos.col + 1, pos.row + 1);
    return 1;
}

// Moves the cells of rect up by `downward` rows and left by `rightward`
// columns (negative: the other way); what comes in is blank. Covers line
// feeds, scrolling regions and inserting or deleting lines and characters.
int OnScrollRect(VTermRect rect, int downward, int rightward, void*) {
    con::scroll_rect(rect.start_col + 1, rect.start_row + 1, rect.end_col, rect.end_row, downward,
                     rightward, BlankCell());
    return 1;
}

int OnErase(VTermRect rect, int, void*) {
    Cell blank = BlankCell();
    for (int row = rect.start_row; row < rect.end_row; ++row)
        for (int col = rect.start_col; col < rect.end_col; ++col) PutCell(row, col, blank);
    return 1;
}

int OnInitPen(void*) {
    I->pen = Pen{};
    return 1;
}

int OnSetPenAttr(VTermAttr attr, VTermValue* value, void*) {
    switch (attr) {
    case VTERM_ATTR_BOLD: I->pen.bold = value->boolean; break;
    case VTERM_ATTR_REVERSE: I->pen.reverse = value->boolean; break;
    case VTERM_ATTR_FOREGROUND: I->pen.fg = DosColour(value->color, true); break;
    case VTERM_ATTR_BACKGROUND: I->pen.bg = DosColour(value->color, false); break;
    default: break;
    }
    return 1;
}

void SwitchScreen(bool alternate) {
    if (alternate == I->alternate) return;
    I->alternate = alternate;
    if (alternate)
        con::gettext(1, 1, ScreenWidth, ScreenHeight, I->primary);
    else
        con::puttext(1, 1, ScreenWidth, ScreenHeight, I->primary);
}

int OnSetTermProp(VTermProp prop, VTermValue* value, void*) {
    if (prop == VTERM_PROP_ALTSCREEN) SwitchScreen(value->boolean);
    if (prop == VTERM_PROP_CURSORVISIBLE) con::_setcursortype(value->boolean ? 1 : 0);
    return 1;
}

// The screen shows no double-size characters: declining the line info keeps
// every line of the usual width, where libvterm would give it half.
int OnSetLineInfo(int, const VTermLineInfo*, const VTermLineInfo*, void*) { return 0; }

void OnOutput(const char* bytes, size_t size, void*) {
    if (I->input.size() + size <= InputLimit) I->input.append(bytes, size);
}

const VTermStateCallbacks Callbacks = {
    .putglyph = OnPutGlyph,
    .movecursor = OnMoveCursor,
    .scrollrect = OnScrollRect,
    .moverect = nullptr,
    .erase = OnErase,
    .initpen = OnInitPen,
    .setpenattr = OnSetPenAttr,
    .settermprop = OnSetTermProp,
    .bell = nullptr,
    .resize = nullptr,
    .setlineinfo = OnSetLineInfo,
};

} // namespace

// ---- Plain text drawn here -------------------------------------------------------
// libvterm places the first character of a run and the last two of each row
// (it knows where the cursor stands, and the end of a row may wrap and
// scroll); the cells between are drawn here as its callback would, and its
// cursor is moved over them. The run's last character goes to libvterm with
// what follows it, so that it decodes that as before.

namespace {

void ToParser(const char* bytes, size_t size) {
    I->glyph = 0;
    if (size > 0) vterm_input_write(I->vt, bytes, size);
}

// Whether libvterm's last write ended by putting this character in one
// cell.
bool Placed(char c) { return I->glyph == static_cast<unsigned char>(c) && I->glyph_width == 1; }

// The cells of one row, as OnPutGlyph makes them, put on the screen at once.
void DrawCells(VTermPos pos, const char* text, int n) {
    uint8_t cells[ScreenWidth * 2];
    uint8_t under = 0, attr = 0;
    for (int k = 0; k < n; ++k) {
        uint8_t cell_attr = ScreenCell(pos.row, pos.col + k).attr;
        if (k == 0 || cell_attr != under) {
            under = cell_attr;
            attr = GlyphAttr(cell_attr);
        }
        cells[2 * k] = static_cast<uint8_t>(text[k]);
        cells[2 * k + 1] = attr;
    }
    con::puttext(pos.col + 1, pos.row + 1, pos.col + n, pos.row + 1, cells);
}

// CUF over `columns` cells, then up to two characters.
void MoveOver(int columns, const char* text, size_t n) {
    char bytes[8] = {'\x1b', '['};
    size_t size = 2;
    if (columns >= 10) bytes[size++] = static_cast<char>('0' + columns / 10);
    bytes[size++] = static_cast<char>('0' + columns % 10);
    bytes[size++] = 'C';
    for (size_t k = 0; k < n; ++k) bytes[size++] = text[k];
    ToParser(bytes, size);
}

// Shows the run, of whose write libvterm has had the bytes before `fed`;
// returns the first byte it has not had.
size_t ShowPlainText(const char* bytes, size_t fed, PlainText run) {
    ToParser(bytes + fed, run.start + 1 - fed);
    size_t at = run.start + 1;
    // At the end of a row libvterm takes two more, wrapping as it would.
    if (Placed(bytes[at - 1]) && I->glyph_pos.col > ScreenWidth - 3 && run.end - at > 2) {
        ToParser(bytes + at, 2);
        at += 2;
    }
    while (Placed(bytes[at - 1]) && I->glyph_pos.col <= ScreenWidth - 3 && run.end - at >= 2) {
        VTermPos pos{I->glyph_pos.row, I->glyph_pos.col + 1};
        int cells = static_cast<int>(std::min<size_t>(ScreenWidth - 1 - pos.col, run.end - at - 1));
        DrawCells(pos, bytes + at, cells);
        at += cells;
        // A row drawn to its last column but one: libvterm takes that column
        // and the next row's first, unless that would take the run's last.
        bool row_ends = pos.col + cells == ScreenWidth - 1 && run.end - at > 2;
        MoveOver(cells, bytes + at, row_ends ? 2 : 0);
        if (!row_ends) break;
        at += 2;
    }
    return at;
}

// The mirror follows the parser of libvterm 0.1; another one takes every
// byte itself.
constexpr bool MirrorFollowsLibvterm = VTERM_VERSION_MAJOR == 0 && VTERM_VERSION_MINOR == 1;

// The bytes libvterm is to be given, with the runs of plain text in them
// drawn here.
void ToTerminal(const char* bytes, size_t size) {
    if (!MirrorFollowsLibvterm) return ToParser(bytes, size);
    BeginWrite(I->mirror);
    size_t fed = 0;
    for (size_t at = 0; at < size;) {
        PlainText run = FindPlainText(I->mirror, bytes, size, at);
        if (run.start == size) break;
        fed = ShowPlainText(bytes, fed, run);
        at = run.end;
    }
    ToParser(bytes + fed, size - fed);
}

} // namespace

// ---- Beginning and end -------------------------------------------------------------

void BeginChildScreen() {
    I = std::make_unique<Interpreter>();
    I->vt = vterm_new(ScreenHeight, ScreenWidth);
    vterm_set_utf8(I->vt, 1);
    I->state = vterm_obtain_state(I->vt);
    // The reset erases the whole screen through the callbacks, so they come
    // after it; without a reset libvterm is not ready for input.
    vterm_state_reset(I->state, 1);
    vterm_state_set_callbacks(I->state, &Callbacks, nullptr);
    vterm_output_set_callback(I->vt, OnOutput, nullptr);
    Screen = &con::screen();
    I->plain_attr = con::screen().at(con::screen_x(), con::screen_y()).attr;
    I->cursor_visible_before = con::screen().cursor_visible;
    con::_setcursortype(1); // a terminal shows its cursor
    char place[32];
    int n = std::snprintf(place, sizeof place, "\x1b[%d;%dH", con::screen_y(), con::screen_x());
    ToTerminal(place, static_cast<size_t>(n));
}

void FeedChildScreen(const char* bytes, size_t size) {
    if (!I) return;
    // First what the parser cannot hold is taken out, then what it leaves
    // undone is done around it.
    char piece[MaxFilteredPiece];
    while (size > 0) {
        FilterStep step = FilterChildOutput(I->filter, bytes, size, piece);
        WriteThroughControls(I->controls, piece, step.written, ToTerminal);
        bytes += step.taken;
        size -= step.taken;
    }
}

std::string& ChildInput() { return I->input; }

void EndChildScreen() {
    if (!I) return;
    SwitchScreen(false); // a program that ends on its second screen leaves ours
    bool wrap = I->wrap_pending;
    con::_setcursortype(I->cursor_visible_before ? 1 : 0);
    I.reset();
    if (wrap) con::printf("\n"); // on the console the cursor is already on the next row
}

// ---- Keys -----------------------------------------------------------------------

namespace {

VTermKey ExtendedKey(int code) {
    switch (code) {
    case scan::Up: return VTERM_KEY_UP;
    case scan::Down: return VTERM_KEY_DOWN;
    case scan::Left: return VTERM_KEY_LEFT;
    case scan::Right: return VTERM_KEY_RIGHT;
    case scan::Home: return VTERM_KEY_HOME;
    case scan::End: return VTERM_KEY_END;
    case scan::PageUp: return VTERM_KEY_PAGEUP;
    case scan::PageDown: return VTERM_KEY_PAGEDOWN;
    case scan::Insert: return VTERM_KEY_INS;
    case scan::Delete: return VTERM_KEY_DEL;
    case scan::F11: return static_cast<VTermKey>(VTERM_KEY_FUNCTION(11));
    case scan::F12: return static_cast<VTermKey>(VTERM_KEY_FUNCTION(12));
    }
    if (code >= scan::F1 && code <= scan::F10)
        return static_cast<VTermKey>(VTERM_KEY_FUNCTION(code - scan::F1 + 1));
    return VTERM_KEY_NONE;
}

VTermKey OrdinaryKey(int code) {
    switch (code) {
    case ascii::Backspace: return VTERM_KEY_BACKSPACE;
    case ascii::Tab: return VTERM_KEY_TAB;
    case ascii::Enter: return VTERM_KEY_ENTER;
    case ascii::Escape: return VTERM_KEY_ESCAPE;
    }
    return VTERM_KEY_NONE;
}

} // namespace

// Other control codes (Ctrl+letters) go as the bytes themselves: the line
// discipline turns Ctrl-C into the interrupt, as in any terminal.
void SendKeyToChild(int code, bool extended) {
    if (!I) return;
    if (extended) {
        if (VTermKey k = ExtendedKey(code); k != VTERM_KEY_NONE)
            vterm_keyboard_key(I->vt, k, VTERM_MOD_NONE);
        return;
    }
    if (VTermKey k = OrdinaryKey(code); k != VTERM_KEY_NONE)
        return vterm_keyboard_key(I->vt, k, VTERM_MOD_NONE);
    if (code <= 0 || code > 255) return;
    char32_t unicode = code < 127 ? static_cast<char32_t>(code) : Cp866ToUnicode[code];
    vterm_keyboard_unichar(I->vt, unicode, VTERM_MOD_NONE);
}

} // namespace ternok
