// Pop-up windows: a framed light grey box centred on the screen that saves
// the cells beneath it when it opens and puts them back when it closes.
// One window at a time; its saved cells are the one heap block, `memory`.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ternok {

// The saved cells of the open window, two bytes a cell, or nullptr.
extern uint8_t* memory;

// Saves the rectangle of a window of `length` x `width`, clears it light
// grey, frames it in white and centres `title` on its top border. Leaves
// black on light grey in force.
void open_window(int8_t length, int8_t width, const char* title);

// Puts back the cells that the matching open_window saved and gives the
// block back. Leaves a black background in force.
void close_window(int8_t length, int8_t width);

// Gives back a block left by a window that was never closed.
void ResetWindow();

// Where open_window takes its block; tests put a failing one in place.
using BlockAllocator = void* (*)(std::size_t);
void SetWindowAllocator(BlockAllocator allocate); // nullptr: the default

} // namespace ternok
