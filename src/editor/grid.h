// The program text grid, the cursor that addresses it and the last key read.
// The text lives here and nowhere else: 108 rows of 78 CP866 cells, blanks
// as spaces, no terminators.
//
// editor/ is the text and its screen. In: each key the main loop reads (key
// and predsym) and each paste, a file's bytes. Out: the grid and the cursor
// changed, the cells that changed drawn through the console (or the text
// area, or the whole editor screen), and the file image of the grid.
#pragma once

#include <cstdint>

namespace ternok {

// ---- Sizes and screen placement ------------------------------------------

constexpr unsigned MAX = 108; // rows in the grid
constexpr unsigned MaxX = 78; // cells in each row
constexpr unsigned MaxY = 18; // visible rows in the text area
constexpr unsigned ZeroX = 2; // screen column of grid column 0
constexpr unsigned ZeroY = 5; // screen row of visible row 0

// ---- State ------------------------------------------------------------------

extern uint8_t ProgramText[MAX * MaxX]; // cell (r, c) is ProgramText[r * MaxX + c]
extern uint8_t XPos;                    // grid column of the cursor, 0-77
extern uint8_t YPos;                    // visible row of the cursor, 0-17
extern uint8_t NumberFirstLine;         // grid row shown on visible row 0, 0-90
extern int8_t key;                      // last key: a character code or an extended key's scan code
extern int16_t predsym;                 // 1 for an ordinary key, 0 for an extended one
extern const int8_t Cursor;             // drawn at the cursor cell as the block cursor

// Everything zero, as at the very start (main then blanks the grid).
void ResetGrid();

// ---- Access ---------------------------------------------------------------

inline uint8_t& Cell866(unsigned row, unsigned col) { return ProgramText[row * MaxX + col]; }
inline unsigned CurrentRow() { return NumberFirstLine + YPos; }

void FillGridWithSpaces();

// 1 when every cell of row x is a space, 0 otherwise.
int16_t zerostring(int16_t x);

// The highest row that is not blank, or -1 when the whole grid is.
int16_t LastNonBlankRow();

// The same two on any grid of MAX x MaxX cells (a row of MaxX cells).
// They touch no global state, so a signal handler may call them.
bool BlankRow(const uint8_t* row);
int16_t LastNonBlankRow(const uint8_t* grid);

} // namespace ternok
