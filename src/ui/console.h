// Console services: a conio-style text console over a virtual 80x25 screen.
// Everything the program draws goes through these operations; a Backend
// (terminal or scripted) shows the screen and supplies the keys.
//
// In: the drawing of every layer above (text in colours, rectangles, the
// cells of a child terminal) and the keys from the backend. Out: the screen
// image the backend presents at each key wait, and one key code at a time
// (pastes only to those that ask). The rest of ui/ draws through it: the
// primitives, the menu, the windows.
//
// Coordinates are 1-based. gotoxy is relative to the text window, the rest
// of the rectangle operations take screen coordinates.
#pragma once

#include <cstdint>
#include <string>

#include "shared/backend.h"
#include "shared/colours.h"
#include "shared/screen_image.h"

namespace ternok::con {

// ---- Setup ---------------------------------------------------------------

// The backend the console presents to and reads from (not owned).
void attach(Backend* backend);
Backend* attached();

// Blank screen in light grey on black, full-screen window, cursor at (1, 1),
// hardware cursor hidden.
void reset();

// The virtual screen as it stands.
const ScreenImage& screen();

// ---- conio operations ----------------------------------------------------

void window(int x1, int y1, int x2, int y2);
void gotoxy(int x, int y);
void textcolor(int color);      // a Colour, or any number: its low four bits
void textbackground(int color); // modulo 8
void clrscr();
void cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void putch(int ch);

// Plain output, as to standard output: every cell keeps the attribute it
// has; "\n" goes to column 1 of the next screen row; below row 25 the whole
// screen scrolls.
void printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

void gettext(int x1, int y1, int x2, int y2, uint8_t* buf);
void puttext(int x1, int y1, int x2, int y2, const uint8_t* buf);

// Presents the screen, then waits for a key: 0-255, an extended key as 0 and
// then its scan code. A paste never comes from here: it is dropped. While
// keys that came together wait, the screen is presented only when the last
// one shown is 50 ms behind the keys taken.
int getch();

// As getch, but a paste comes too: PastedInput, with its text in `pasted`.
// Only the places that take text (the editor, the file-name prompt) ask.
int getinput(std::string& pasted);

// Called by getch and getinput before each wait for a key: the moments at which no
// change of the program's state is half done. nullptr: nothing.
void on_key_wait(void (*hook)());

void _setcursortype(int type); // 0 hidden, 1 solid block

// Shows the screen as it stands, without waiting (getch presents by itself).
void present();

// Something was written onto the terminal itself: the next present draws
// the whole screen, not only the cells that changed.
void repaint_all();

// Ends the process through the backend.
[[noreturn]] void terminate(int status);

// ---- State, for the parts that need to look at it --------------------------

int screen_x();      // cursor column on the screen
int screen_y();      // cursor row on the screen
uint8_t attribute(); // the current attribute

// ---- Cells, for a terminal drawing on the screen ----------------------------
// The child terminal draws what a program prints cell by cell, in screen
// coordinates whatever the text window; nothing happens off the screen.

void put_cell(int x, int y, Cell cell);
void move_cursor(int x, int y); // the shared cursor

// Moves the cells of the rectangle `rows` rows up and `cols` columns left
// (negative: down, right); the cells that come in are `blank`.
void scroll_rect(int x1, int y1, int x2, int y2, int rows, int cols, Cell blank);

} // namespace ternok::con

namespace ternok {

// One whole key: a second getch when the first gives 0, so an extended key
// is taken with its scan code. Returns the first code.
int KeyWait();

} // namespace ternok
